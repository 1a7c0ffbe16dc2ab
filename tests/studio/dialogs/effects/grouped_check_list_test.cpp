/*
 * Tests GroupedCheckList while it is bound to an EffectPage. SetUp builds a frame, a list and an
 * object-styles page, then binds the list to the page so that the list shows the page's groups and
 * items. Each test acts on the list as a user would, by sending mouse or key events straight to
 * the list window. It then compares the list's checks with the page's checks. Item indices count
 * only the page's items, while rows also count group headings, so the helpers convert between the
 * two with RowOfItem and ItemOfRow.
 */
#include "studio/dialogs/effects/wx/grouped_check_list.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "scene_model/object_record.h"
#include "studio/dialogs/effects/effect_page.h"
#include "wx_test_app.h"

using namespace scene_model;
using namespace studio::dialogs;

namespace {

class GroupedCheckListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "effects", wxDefaultPosition, wxSize(420, 600));
    list_ = new GroupedCheckList(frame_, wxID_ANY, wxDefaultPosition, wxSize(400, 560));
    frame_->Show();
    EffectPageValues values(EffectPageKind::ObjectStyles);
    values.styleFlags = 0x8 | 0x20;
    // values.mesh points into cube_. page_ is declared after cube_, so page_ is destroyed before
    // the mesh it points at.
    values.mesh = &cube_.mesh;
    page_ = std::make_unique<EffectPage>(values);
    BindEffectList(*list_, *page_);
  }
  // Destroying the frame also destroys its child list, so list_ is never deleted on its own.
  void TearDown() override { frame_->Destroy(); }

  // Finds an item by a linear search over the page's items and returns the first index whose name
  // matches. On a miss it records a failure and returns 0, so the test goes on against item 0
  // rather than crashing.
  size_t Item(const std::u16string& name) const {
    const auto& items = page_->List().items;
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].name == name) return i;
    }
    ADD_FAILURE() << "no item";
    return 0;
  }
  // A click in the middle of an item's check box, as the mouse sends it.
  void ClickBox(size_t item) {
    // A negative row means the item has no row.
    const int row = list_->RowOfItem(item);
    ASSERT_GE(row, 0);
    // Scrolls first so that the row is on screen before its check-box rectangle is read in window
    // coordinates.
    list_->ScrollToRow(static_cast<size_t>(row));
    const wxRect box = list_->CheckBoxRect(static_cast<size_t>(row));
    ASSERT_FALSE(box.IsEmpty());
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    // Aims at the centre of the box. For example, a 16×16 box at (4, 20) is clicked at (12, 28).
    click.SetPosition(box.GetPosition() + box.GetSize() / 2);
    click.SetEventObject(list_);
    // Hands the event directly to the list's handlers, so no real mouse or window focus is
    // involved.
    list_->ProcessWindowEvent(click);
  }
  // The list and the page agree on every check.
  void ExpectInStep() {
    for (size_t i = 0; i < page_->List().items.size(); ++i) {
      // Streams the index so that any mismatch names the item that differs.
      EXPECT_EQ(list_->IsItemChecked(i), page_->List().items[i].checked) << i;
    }
  }

  CdxDataObject cube_{0x10000000u};
  wxFrame* frame_ = nullptr;
  GroupedCheckList* list_ = nullptr;
  std::unique_ptr<EffectPage> page_;
};

}  // namespace

TEST_F(GroupedCheckListTest, HeadingsLeadTheirItems) {
  ASSERT_EQ(list_->ItemCount(), page_->List().items.size());
  // Rows are one per item plus one per group heading. For example, 10 items in 3 groups give 13
  // rows.
  EXPECT_EQ(list_->GetItemCount(), page_->List().items.size() + page_->List().groups.size());
  EXPECT_TRUE(list_->IsHeadingRow(0));
  // Row 1 is the first item under the first heading.
  EXPECT_EQ(list_->ItemOfRow(1), static_cast<int>(Item(u"Background Layer")));
  EXPECT_TRUE(list_->IsItemChecked(Item(u"Main Layer")));
  EXPECT_TRUE(list_->IsItemChecked(Item(u"Cull Back Faces (typical)")));
  frame_->Update();  // draws headings, boxes and the grey locked row
}

TEST_F(GroupedCheckListTest, ClicksGoThroughThePage) {
  // Foreground Layer and Main Layer sit in a group where checking one unchecks the other.
  ClickBox(Item(u"Foreground Layer"));
  EXPECT_TRUE(list_->IsItemChecked(Item(u"Foreground Layer")));
  EXPECT_FALSE(list_->IsItemChecked(Item(u"Main Layer")));  // one of a group of one
  // The cull items allow several checks at once, so checking Cull Front Faces leaves Cull Back
  // Faces checked.
  ClickBox(Item(u"Cull Front Faces"));
  EXPECT_TRUE(list_->IsItemChecked(Item(u"Cull Back Faces (typical)")));  // several allowed
  ClickBox(Item(u"Cull Front Faces"));
  EXPECT_FALSE(list_->IsItemChecked(Item(u"Cull Front Faces")));
  ExpectInStep();
}

TEST_F(GroupedCheckListTest, LockedRowsAndHeadingsRefuse) {
  const size_t gravity = Item(u"3D Text Fills Area");
  EXPECT_TRUE(list_->IsItemLocked(gravity));
  // A locked item ignores a click on its box and stays unchecked.
  ClickBox(gravity);
  EXPECT_FALSE(list_->IsItemChecked(gravity));

  wxMouseEvent click(wxEVT_LEFT_DOWN);
  list_->ScrollToRow(0);
  const wxRect heading = list_->GetItemRect(0);
  // Clicks 10 pixels in from the left of row 0, which is a heading. The only demand is that list
  // and page still agree afterwards.
  click.SetPosition(heading.GetPosition() + wxPoint(10, heading.height / 2));
  list_->ProcessWindowEvent(click);
  ExpectInStep();
}

TEST_F(GroupedCheckListTest, SpaceTogglesTheSelectedItem) {
  const size_t hidden = Item(u"Hidden");
  // SetSelection takes a row and not an item index, hence RowOfItem.
  list_->SetSelection(list_->RowOfItem(hidden));
  wxKeyEvent space(wxEVT_KEY_DOWN);
  space.m_keyCode = WXK_SPACE;
  space.SetEventObject(list_);
  list_->ProcessWindowEvent(space);
  // A space key on the selected row checks the item in both the list and the page.
  EXPECT_TRUE(list_->IsItemChecked(hidden));
  EXPECT_TRUE(page_->List().items[hidden].checked);
}
