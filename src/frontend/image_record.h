// A window that shows a picture: an owner-drawn window with the holder of a GDI+ image; its
// parent hands WM_DRAWITEM over, and the image is drawn scaled into the item's rectangle.
#pragma once

#include <memory>

#include "app/dialogs/icon_image.h"
#include "platform/dialogs/controls.h"
#include "platform/kernel/types.h"

namespace tovrane::frontend {

struct image_record_t {
  HWND window = nullptr;  // the owner-drawn window
  std::unique_ptr<GdiPlus::ImageHolderFromIconResource> holder;
};

// Gives the record's window the holder's image; false (the holder dropped) when the record has
// no window or the holder no image.
bool AttachImageHolder(image_record_t& record, std::unique_ptr<GdiPlus::ImageHolderFromIconResource> holder);
// For the parent's WM_DRAWITEM: true when the item is the record's window (its image then drawn
// scaled into the item's rectangle).
bool DrawAttachedImage(const image_record_t& record, const DRAWITEMSTRUCT& item);

}  // namespace tovrane::frontend
