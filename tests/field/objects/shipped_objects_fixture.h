// The sprite and model object tests' fixture: the 3D object fixture's software device and program
// folder with the shipped walker sprite and lancer model copied in, the field objects emptied
// before the maps and the device go.
#pragma once

#include "field/field_fixture.h"
#include "field/objects/field_objects_fixture.h"
#include "puppet/shipped_puppets.h"

namespace field_objects_test {

class ShippedObjectsTest : public field_test::FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    tovrane::puppet::test::CopyShippedPuppets(program());
    ResetFieldObjects();
  }
  void TearDown() override {
    ResetFieldObjects();
    FieldTest::TearDown();
  }
};

}  // namespace field_objects_test
