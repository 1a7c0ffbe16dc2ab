/*
 * Tests for reading the ribbon's XML into a RibbonDefinition: the studio's own ribbon file is
 * loaded once and checked for its tabs, panels, menus, accelerators and the kind of each control
 * the code looks up by command id. Other tests check that the command id table and the ribbon
 * agree, that every command maps to a window id and back, and that small hand-written XML bodies
 * are rejected with a message naming a line, or read into the expected elements. Tabs and
 * drop-downs are flattened depth-first by Walk and TabElements before they are counted.
 */
#include "studio/shell/ribbon/ribbon_definition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "studio/commands/window_ids.h"
#include "studio/shell/ribbon/ribbon_command_ids.h"

using namespace studio::shell::ribbon;

namespace {

// The definition is built once, on the first call, and shared by every test after that. A load
// failure is reported as a non-fatal failure in whichever test calls this first, and the returned
// definition is still used, so later checks fail against it.
const RibbonDefinition& StudioRibbon() {
  static const RibbonDefinition definition = [] {
    RibbonDefinition out;
    std::string error;
    EXPECT_EQ(LoadStudioRibbon(out, error), S_OK) << error;
    return out;
  }();
  return definition;
}

// Preorder walk: an element is pushed before the entries of its drop-down menu, so a button and
// its menu items appear in reading order. The pointers refer into the definition's vectors and
// stay valid only while it lives.
void Walk(const std::vector<RibbonElement>& elements, std::vector<const RibbonElement*>& out) {
  for (const RibbonElement& element : elements) {
    out.push_back(&element);
    Walk(element.menu, out);
  }
}

// Every element of the tabs (not the File menu), drop-downs included.
std::vector<const RibbonElement*> TabElements(const RibbonDefinition& definition) {
  // Only the categories are walked, so the application menu and the quick access bar never appear
  // in this list.
  std::vector<const RibbonElement*> out;
  for (const RibbonCategory& category : definition.categories) {
    for (const RibbonPanel& panel : category.panels) Walk(panel.elements, out);
  }
  return out;
}

// Hands the loader the string's bytes and their count; nothing relies on a terminating zero.
HRESULT Load(const std::string& xml, RibbonDefinition& out, std::string& error) {
  return LoadRibbonDefinition({reinterpret_cast<const unsigned char*>(xml.data()), xml.size()}, out, error);
}

}  // namespace

// Tabs with context 0 are the ordinary ones. The rest belong to a context, and 5 ordinary plus 1
// hidden, 4 object and 3 light tabs give the 13 categories expected below.
TEST(RibbonFile, HasTheTabsPanelsAndMenusOfTheStudio) {
  const RibbonDefinition& ribbon = StudioRibbon();
  std::vector<std::string> ordinary;
  size_t panels = 0;
  std::map<uint32_t, int> perContext;
  for (const RibbonCategory& category : ribbon.categories) {
    panels += category.panels.size();
    if (category.context == 0) ordinary.push_back(category.label);
    // Context 0 is counted here too, so perContext holds an entry for every tab.
    ++perContext[category.context];
  }
  EXPECT_EQ(ribbon.categories.size(), 13u);
  EXPECT_EQ(panels, 43u);
  EXPECT_EQ(ordinary, (std::vector<std::string>{"Home", "Design", "View", "Screen Saver", "Movie"}));
  EXPECT_EQ(perContext[cmd::kContextHidden], 1);
  EXPECT_EQ(perContext[cmd::kContextObject], 4);
  EXPECT_EQ(perContext[cmd::kContextLight], 3);
  ASSERT_EQ(ribbon.contexts.size(), 3u);
  EXPECT_EQ(ribbon.FindContext(cmd::kContextLight)->colour, ContextColour::Yellow);
  EXPECT_EQ(ribbon.FindContext(cmd::kContextObject)->colour, ContextColour::Green);
  EXPECT_EQ(ribbon.FindContext(cmd::kContextHidden)->colour, ContextColour::Red);

  EXPECT_EQ(ribbon.applicationLabel, "File");
  EXPECT_EQ(ribbon.applicationWidth, 55);
  EXPECT_EQ(ribbon.recentLabel, "Recent Documents");
  EXPECT_EQ(ribbon.recentWidth, 300);
  // Entry 5, "Prepare", runs no command (command 0), while entry 9 sits on the main panel and runs
  // command 57665.
  ASSERT_EQ(ribbon.applicationMenu.size(), 10u);
  EXPECT_EQ(ribbon.applicationMenu[5].label, "Prepare");
  EXPECT_EQ(ribbon.applicationMenu[5].command, 0u);
  EXPECT_TRUE(ribbon.applicationMenu[9].mainPanel);
  EXPECT_EQ(ribbon.applicationMenu[9].command, 57665u);
  ASSERT_EQ(ribbon.quickAccess.size(), 5u);
  EXPECT_TRUE(ribbon.quickAccess[0].hidden && ribbon.quickAccess[1].hidden);
  EXPECT_FALSE(ribbon.quickAccess[2].hidden);
  EXPECT_EQ(ribbon.tabButton.command, 57667u);

  ASSERT_EQ(ribbon.accelerators.size(), 2u);
  EXPECT_EQ(ribbon.accelerators[0].key, "F5");
  EXPECT_EQ(ribbon.accelerators[0].command, cmd::kPreviewPlay);
  EXPECT_EQ(ribbon.accelerators[1].key, "Ctrl+F5");
  EXPECT_EQ(ribbon.accelerators[1].command, cmd::kPreviewWindowed);

  // Menu 370 holds the alpha presets in file order, from "100% - Opaque" to "0% - Transparent".
  // That is why the ids rise for three entries and then fall from 32994 to 32987.
  const RibbonMenu* alpha = ribbon.FindMenu(370);
  ASSERT_NE(alpha, nullptr);
  std::vector<uint32_t> alphaIds;
  for (const RibbonElement& item : alpha->items) alphaIds.push_back(item.command);
  EXPECT_EQ(alphaIds,
            (std::vector<uint32_t>{32984, 32985, 32986, 32994, 32993, 32992, 32991, 32990, 32989, 32988, 32987}));
  EXPECT_EQ(alpha->items.front().label, "100% - Opaque");
  EXPECT_EQ(alpha->items.back().label, "0% - Transparent");
}

// A table entry owned by the ribbon must name a context. Any other entry must appear among the
// commands the tabs, menus and other ribbon parts run.
TEST(RibbonFile, EveryCommandOfTheTableIsOnTheRibbonAndEveryCommandHasAnOwner) {
  const std::vector<uint32_t> commands = StudioRibbon().Commands();
  const std::set<uint32_t> used(commands.begin(), commands.end());
  for (const CommandIdEntry& entry : CommandIdTable()) {
    if (entry.owner == CommandOwner::Ribbon) {
      EXPECT_NE(StudioRibbon().FindContext(entry.id), nullptr) << entry.name;
    } else {
      EXPECT_TRUE(used.count(entry.id)) << entry.name << " is not on the ribbon";
    }
  }
  // The reverse check: each command on the ribbon has a table entry, and none of them is a context
  // id.
  for (uint32_t id : commands) {
    const CommandIdEntry* entry = FindCommand(id);
    ASSERT_NE(entry, nullptr) << id;
    EXPECT_NE(entry->owner, CommandOwner::Ribbon) << entry->name;
  }
  // The table is sorted, so lookups by id work, and names are unique.
  std::set<std::string> names;
  // Starting at 0 and demanding a strictly greater id each time proves both that the table is
  // sorted and that no id appears twice, and it also rules out id 0.
  uint32_t last = 0;
  for (const CommandIdEntry& entry : CommandIdTable()) {
    EXPECT_GT(entry.id, last) << entry.name;
    last = entry.id;
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
  }
}

// Every command a menu, an accelerator or a pane shows gets an id of its own
// below the toolkit's limit and clear of its stock ids (4999..5999), and the id
// leads back to the command; other ids stand for no command.
TEST(CommandWindowIds, EveryCommandHasItsOwnIdThatLeadsBack) {
  namespace cmd = studio::commands;
  // Table ids plus commands shown elsewhere than on the ribbon; kRecentFileFirst + 9 is the tenth
  // recent-file slot.
  std::vector<uint32_t> commands;
  for (const CommandIdEntry& entry : CommandIdTable()) commands.push_back(entry.id);
  for (uint32_t command : {cmd::kObjectDelete, cmd::kObjectRename, cmd::kEditClear, cmd::kAlbumEdit,
                           cmd::kAlbumDelete, cmd::kBaseMaterialOutro, cmd::kTagClockTime, cmd::kTagBulletTriangle,
                           cmd::kTagCountdownSingle, cmd::kChooseBackgroundColour, cmd::kHelpIndex, cmd::kHelp,
                           cmd::kRecentFileFirst + 9, cmd::kPictureAccounts}) {
    commands.push_back(command);
  }
  std::set<int> ids;
  for (uint32_t command : commands) {
    // Each command's window id must lie in 1..32767 and outside 4999..5999. It must map back to
    // the same command and be shared by no other command.
    const int id = cmd::WindowIdOf(command);
    EXPECT_GT(id, 0) << command;
    EXPECT_LE(id, 32767) << command;
    EXPECT_TRUE(id < 4999 || id > 5999) << command;
    EXPECT_EQ(cmd::CommandOfWindowId(id), command) << command;
    EXPECT_TRUE(ids.insert(id).second) << command << " shares its id";
  }
  // Ids below 1, inside the stock range (4999, 5031, 5999) or above 32767 lead to no command.
  for (int id : {0, -1, -2000, 4999, 5031, 5999, 32768, 70000}) EXPECT_EQ(cmd::CommandOfWindowId(id), 0u) << id;
  // Numbers that are not commands get window id 0.
  for (uint32_t number : {0u, 5031u, 42768u, 61440u, 70000u}) EXPECT_EQ(cmd::WindowIdOf(number), 0) << number;
}

// The controls the code takes by id: kind, how often the tabs hold them, and
// the control that replaces the stock one.
TEST(RibbonFile, ControlsTheCodeNeedsHaveTheirKinds) {
  // One control looked up by command id: its element kind, how many times the tabs and their
  // drop-downs hold it, and the control that replaces the stock one.
  struct Row {
    uint32_t id;
    ElementKind kind;
    int count;
    ControlKind control;
  };
  const Row rows[] = {
      {32969, ElementKind::Combo, 1, ControlKind::Stock},
      {33074, ElementKind::Edit, 2, ControlKind::PercentRange},
      {33075, ElementKind::Edit, 2, ControlKind::PercentRange},
      {33076, ElementKind::Edit, 2, ControlKind::PercentRange},
      {33068, ElementKind::Edit, 1, ControlKind::PercentRange},
      {33069, ElementKind::Edit, 1, ControlKind::PercentRange},
      {33070, ElementKind::Edit, 1, ControlKind::PercentRange},
      {33071, ElementKind::Edit, 1, ControlKind::AngleRange},
      {33072, ElementKind::Edit, 1, ControlKind::AngleRange},
      {33073, ElementKind::Edit, 1, ControlKind::AngleRange},
      {33080, ElementKind::Edit, 1, ControlKind::Stock},
      {33108, ElementKind::Edit, 1, ControlKind::Stock},
      {33048, ElementKind::Combo, 1, ControlKind::MaterialCombo},
      {32980, ElementKind::Combo, 1, ControlKind::Stock},
      {33062, ElementKind::Edit, 1, ControlKind::Stock},
      {32970, ElementKind::ColourButton, 2, ControlKind::Stock},
      {32971, ElementKind::ColourButton, 1, ControlKind::Stock},
      {32972, ElementKind::Button, 1, ControlKind::Stock},
      {32973, ElementKind::Button, 1, ControlKind::Stock},
      {33057, ElementKind::CheckBox, 1, ControlKind::Stock},
      {33040, ElementKind::Edit, 1, ControlKind::Stock},
      {32819, ElementKind::ColourButton, 1, ControlKind::Stock},
      {33121, ElementKind::Combo, 1, ControlKind::Stock},
      {33032, ElementKind::Edit, 2, ControlKind::Stock},
      {33047, ElementKind::Edit, 2, ControlKind::Stock},
      {33081, ElementKind::Edit, 1, ControlKind::Stock},
      {33100, ElementKind::ColourButton, 1, ControlKind::Stock},
      {33105, ElementKind::Button, 1, ControlKind::Stock},
      {32928, ElementKind::Combo, 1, ControlKind::ImageCombo},
      {32929, ElementKind::Edit, 1, ControlKind::Stock},
      {32930, ElementKind::Edit, 1, ControlKind::TimeEdit},
      {33019, ElementKind::Combo, 1, ControlKind::Stock},
      {33116, ElementKind::Combo, 1, ControlKind::Stock},
      {32839, ElementKind::ColourButton, 1, ControlKind::Stock},
      {32847, ElementKind::ColourButton, 1, ControlKind::Stock},
      {32807, ElementKind::GalleryButton, 2, ControlKind::Stock},
      {32859, ElementKind::GalleryButton, 1, ControlKind::Stock},
      {32918, ElementKind::CheckBox, 2, ControlKind::Stock},
      {32875, ElementKind::Button, 1, ControlKind::Stock},
      {32870, ElementKind::Button, 1, ControlKind::Stock},
  };
  // The count includes elements inside drop-down menus, which is why some ids are expected twice.
  const std::vector<const RibbonElement*> elements = TabElements(StudioRibbon());
  for (const Row& row : rows) {
    int count = 0;
    for (const RibbonElement* element : elements) {
      // Every element with this command must have the row's kind and control, not just the first
      // one found.
      if (element->command != row.id) continue;
      ++count;
      EXPECT_EQ(element->kind, row.kind) << row.id;
      EXPECT_EQ(element->control, row.control) << row.id;
    }
    EXPECT_EQ(count, row.count) << row.id;
  }
  // The five alpha buttons carry the preset menu; the fixed lists are filled.
  int alphaButtons = 0;
  // The comparison adds 1 for each element whose menu is 370 and 0 otherwise.
  for (const RibbonElement* element : elements) alphaButtons += element->menuId == 370;
  EXPECT_EQ(alphaButtons, 5);
  for (const RibbonElement* element : elements) {
    // The reflectivity combo's six preset texts keep their leading spaces, and the last preset
    // carries the value 100.
    if (element->command == 33121) {
      ASSERT_EQ(element->items.size(), 6u);
      EXPECT_TRUE(element->editable);
      EXPECT_EQ(element->items[0].text, "    0% - Off");
      EXPECT_EQ(element->items[5].data, 100);
    }
    // Both combos are expected to hold six fixed items.
    if (element->command == 32969 || element->command == 32980) {
      EXPECT_EQ(element->items.size(), 6u);
    }
  }
}

// Only the first panel labelled "Orientation" is checked. The test returns there and fails only if
// no panel has that label.
TEST(RibbonFile, OrientationPanelHoldsTheTwoAddedSteps) {
  for (const RibbonCategory& category : StudioRibbon().categories) {
    for (const RibbonPanel& panel : category.panels) {
      if (panel.label != "Orientation") continue;
      // At least nine elements are needed, because indices 6 to 8 are read below.
      ASSERT_GE(panel.elements.size(), 9u);
      EXPECT_EQ(panel.elements[6].command, cmd::kRotateZClockwise);
      EXPECT_EQ(panel.elements[6].smallImage, 1);
      EXPECT_EQ(panel.elements[7].command, cmd::kRotateYCounterClockwise);
      EXPECT_EQ(panel.elements[7].smallImage, 3);
      EXPECT_EQ(panel.elements[8].kind, ElementKind::Label);
      return;
    }
  }
  FAIL() << "no Orientation panel";
}

// The shell gives every test body an application button labelled "File"; "%s" marks where the body
// goes.
const char kShell[] = R"(<ribbon><applicationButton label="File"/>%s</ribbon>)";

std::string Shell(const std::string& body) {
  std::string out = kShell;
  // Swaps the one "%s" for the body, so Shell("<x/>") gives <ribbon><applicationButton
  // label="File"/><x/></ribbon>.
  out.replace(out.find("%s"), 2, body);
  return out;
}

// Each faulty body must fail with ERROR_INVALID_DATA and a message holding both the expected text
// and a line number. Because the shell's application button says "File", the label staying
// "untouched" shows that nothing was written to the output before the failure.
TEST(RibbonLoader, RejectsFaultyFilesWithAClearMessage) {
  struct Case {
    bool inPanel;  // the body sits in a panel of a tab
    const char* body;
    const char* message;
  };
  // Messages are matched as substrings, so a case may give only the distinctive part of the text.
  const Case cases[] = {
      {false, "<toolbar/>", "unknown element <toolbar>"},
      {true, R"(<buton command="ID_EDIT_CUT"/>)", "unknown element <buton>"},
      {false, R"(<category label="A" colour="3"/>)", "unknown attribute 'colour'"},
      {true, R"(<button command="ID_NOPE"/>)", "unknown command 'ID_NOPE'"},
      {true, R"(<button><panel label="Q"/></button>)", "<panel> is not allowed in <button>"},
      {false, R"(<category label="A"><button command="ID_EDIT_CUT"/></category>)",
       "<button> is not allowed in <category>"},
      {true, R"(<edit command="ID_EDIT_OBJECT_FILL_ANGLE"><item text="x"/></edit>)", "<item> is not allowed in <edit>"},
      {true, R"(<edit/>)", "<edit> needs a command"},
      {true, R"(<label command="ID_EDIT_CUT"/>)", "<label> runs no command"},
      {true, R"(<edit command="ID_EDIT_OBJECT_FILL_ANGLE" control="imageCombo"/>)", "does not fit <edit>"},
      {true, R"(<button width="3"/>)", "only edits and combos"},
      {false, R"(<category label="A"><panel label="P"/><panel label="P"/></category>)", "duplicate panel 'P'"},
      {false, R"(<category label="A"/><category label="A"/>)", "duplicate tab 'A'"},
      {false,
       R"(<context command="ID_RIBCONTEXT_OBJECT" label="O" colour="4"/>)"
       R"(<context command="ID_RIBCONTEXT_OBJECT" label="O" colour="4"/>)",
       "duplicate context"},
      {false, R"(<menu id="5"/><menu id="5"/>)", "duplicate menu 5"},
      {false, R"(<gallery command="ID_OBJ_POSITION"/><gallery command="ID_OBJ_POSITION"/>)", "duplicate gallery"},
      {false, R"(<gallery command="ID_OBJ_POSITION"><group caption="G" codes="1 2 1"/></gallery>)",
       "duplicate code in group 'G'"},
      {false, R"(<gallery command="ID_OBJ_POSITION"><group caption="G" codes="1 zz"/></gallery>)",
       "'zz' is not a number"},
      {false,
       R"(<accelerators><accelerator key="F5" command="ID_PREVIEW_PLAY"/>)"
       R"(<accelerator key="F5" command="ID_PREVIEW_WINDOWED"/></accelerators>)",
       "duplicate accelerator F5"},
      {false, R"(<quickAccess/><quickAccess/>)", "duplicate <quickAccess>"},
      {true, R"(<button command="ID_OBJ_MAT_ALPHA1" menu="9"/>)", "no <menu id=\"9\">"},
      {true, R"(<galleryButton command="ID_OBJ_POSITION"/>)", "no <gallery> for this gallery button"},
      {false, R"(<context command="ID_RIBCONTEXT_OBJECT" label="O" colour="9"/>)", "'9' is out of range"},
      {false, R"(<category label="A">words</category>)", "unexpected text in <category>"},
      {true, R"(<checkBox command="ID_VIEW_STATUS_BAR" mainPanel="yes"/>)", "must be true or false"},
  };
  for (const Case& c : cases) {
    RibbonDefinition out;
    out.applicationLabel = "untouched";
    std::string error;
    // inPanel bodies are wrapped in tab "A" and panel "P", the only places buttons, edits and
    // combos may sit.
    const std::string body =
        c.inPanel ? std::string(R"(<category label="A"><panel label="P">)") + c.body + "</panel></category>" : c.body;
    EXPECT_EQ(Load(Shell(body), out, error), HRESULT_FROM_WIN32(ERROR_INVALID_DATA)) << c.body;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.body << " gave: " << error;
    EXPECT_NE(error.find("line "), std::string::npos) << error;
    EXPECT_EQ(out.applicationLabel, "untouched");
  }
}

// Empty input, an unclosed root, a root other than <ribbon>, an empty <ribbon/>, a byte order mark
// before an unknown element, and a document type declaration with an external entity must all fail
// with a non-empty message.
TEST(RibbonLoader, RejectsWhatIsNotARibbonFile) {
  const char* inputs[] = {"",
                          "<ribbon>",
                          "<menu id=\"1\"/>",
                          "<ribbon/>",
                          "\xEF\xBB\xBF<ribbon><x/></ribbon>",
                          "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><ribbon>&e;</ribbon>"};
  for (const char* input : inputs) {
    RibbonDefinition out;
    std::string error;
    EXPECT_EQ(Load(input, out, error), HRESULT_FROM_WIN32(ERROR_INVALID_DATA)) << input;
    EXPECT_FALSE(error.empty()) << input;
  }
}

// A button nested in a button becomes an entry of its drop-down menu, and a combo's items carry
// their data.
TEST(RibbonLoader, ReadsAMinimalRibbon) {
  RibbonDefinition out;
  std::string error;
  ASSERT_EQ(Load(Shell(R"(<category label="Home" key="H"><panel label="Play">
      <button command="ID_PREVIEW_PLAY" label="Preview" key="F5"><button command="ID_PREVIEW_WINDOWED"/></button>
      <combo command="ID_CMB_OBJECT_REFLECTIVITY" width="35" editable="true"><item text="Off" data="0x10"/></combo>
      </panel></category>)"),
                 out, error),
            S_OK)
      << error;
  ASSERT_EQ(out.categories.size(), 1u);
  const RibbonPanel& panel = out.categories[0].panels[0];
  ASSERT_EQ(panel.elements.size(), 2u);
  EXPECT_EQ(panel.elements[0].command, cmd::kPreviewPlay);
  EXPECT_EQ(panel.elements[0].menu.at(0).command, cmd::kPreviewWindowed);
  // The data attribute "0x10" is read as hexadecimal, giving 16.
  EXPECT_EQ(panel.elements[1].items.at(0).data, 16);
  // Commands lists ids in walk order: the button, then its menu entry, then the combo (33121).
  EXPECT_EQ(out.Commands(), (std::vector<uint32_t>{cmd::kPreviewPlay, cmd::kPreviewWindowed, 33121}));
}
