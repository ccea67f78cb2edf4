// The rows the allies lists share: one row per valet of the party, named and levelled, whose
// description is the valet's status in the balloon, and the plug-in base that lists the valets
// in the unit table's order. Each allies list derives its own row and plug-in from these.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "camp/lists/itemlike.h"

namespace tovrane::camp {

class balloon_viewer_t;

// The money: game value 3.
inline constexpr std::uint32_t kMoneyGameValue = 3;
// Where the allies menus' change report stands (halves of the screen width from the centre).
inline constexpr float kValetReportPlacement = -0.075f;

// Appends `request` to `panels` unless it is null.
void keep_request(panel_list_t& panels, std::shared_ptr<void> request);
// The money change of paying `cost`: its negation, saturated at the int32 range.
std::int32_t payment(std::int32_t cost);

// The balloon's status of a valet for the allies lists: `mode` 1 the build-up list (the level
// underlined), 2 the youkon list (the points), 3 the youriki list (the youriki cost). The
// request keeps the entry and the valet's figure; null for a valet the table lacks.
std::shared_ptr<void> request_unit_status(balloon_viewer_t& viewer, std::int32_t valet_id, std::int32_t mode);
// The balloon's plain description of a valet, with its figure.
std::shared_ptr<void> unit_description(balloon_viewer_t& viewer, std::int32_t valet_id);

// The four youkon values of a valet (index 0 is not an amount); zeros for a valet the table lacks.
std::array<std::int32_t, 4> valet_youkon_values(std::int32_t valet_id);
// The balloon's status of a valet as it would be with the youkon `values`, in the list's `mode`,
// with the valet's figure.
std::shared_ptr<void> request_youkon_view(balloon_viewer_t& viewer, std::int32_t valet_id,
                                          const std::array<std::int32_t, 4>& values, std::int32_t mode);
// The balloon's preview of a youkon change: `changes` added to the valet's amounts, amount
// `index` (4: all of them) stepped by `step`; the youkon points underlined.
std::shared_ptr<void> request_youkon_preview(balloon_viewer_t& viewer, std::int32_t valet_id,
                                             const std::array<std::int32_t, 4>& changes, std::int32_t index,
                                             std::int32_t step);

// The balloon's status of a valet as it would be `rank_change` youriki ranks further, and as it
// would be `level_change` levels further, in the list's `mode`, with the valet's figure.
std::shared_ptr<void> request_youriki_preview(balloon_viewer_t& viewer, std::int32_t valet_id,
                                              std::int32_t rank_change, std::int32_t mode);
std::shared_ptr<void> request_level_preview(balloon_viewer_t& viewer, std::int32_t valet_id,
                                            std::int32_t level_change, std::int32_t mode);

// The valets of the table that the allies lists show: flag byte 0, ordered by their unit
// record's order field (2147483647 without a record), equal orders by ascending id.
std::vector<std::int32_t> allies_in_order();

struct valetslike_menu_t {
  // A valet row: which valet, and what its description last asked the balloon for.
  class data_t : public itemlike_data_t {
   public:
    // `panel_mode`: 1 build-up, 2 youkon, 3 youriki.
    data_t(system_t& system, std::weak_ptr<void> owner, std::int32_t valet_id, std::int32_t panel_mode)
        : system(&system), owner(std::move(owner)), id(valet_id), valet_id(valet_id), panel_mode(panel_mode) {}

    // Appends the valet's description requests for `panel` (null: none).
    virtual void describe_quantity(panel_list_t& output, balloon_viewer_t* panel) const = 0;

    system_t* system;
    // The requests the last description made, kept alive while the row is described.
    mutable panel_list_t lines;
    std::weak_ptr<void> owner;  // the camp system
    std::int32_t id;
    std::int32_t valet_id;
    std::int32_t panel_mode;
  };
};

struct base_valets_menu_t {
  class data_t : public valetslike_menu_t::data_t {
   public:
    using valetslike_menu_t::data_t::data_t;

    key_t key() const override { return {valet_id, 0}; }
    wstring_t name() const override;
    // The valet's level; empty for id 0 or a valet the table lacks.
    wstring_t count_text() const override;
    void describe_quantity(panel_list_t& output, balloon_viewer_t* panel) const override;
    void describe(panel_list_t& requests, std::int32_t level) const override;
    void describe_detail(panel_list_t& requests) const override;
  };

  // The allies lists' plug-in base: the rows of `allies_in_order`, each made by the list.
  class plugin_t : public itemlike_plugin_t {
   public:
    static constexpr text_id kNoAllies = 132;

    explicit plugin_t(system_t& system) : system(&system) {}

    void make_rows(list_widget_t& widget, itemlike_menu_t& menu) override;
    text_id empty_text_id() override { return kNoAllies; }
    // The row of one valet.
    virtual std::unique_ptr<itemlike_data_t> make_row(std::int32_t valet_id) = 0;
    // The camp system as the rows keep it.
    std::weak_ptr<void> owner() const;

    system_t* system;
    // What a derived list keeps alive while it is open (a panel token, a shared flag).
    std::shared_ptr<void> held;
  };
};

}  // namespace tovrane::camp
