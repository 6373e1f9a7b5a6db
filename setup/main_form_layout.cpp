// The setup form's layout: every control with its place, size, look, caption
// and handler, as tables to read against the screen.
#include "setup/mainUnit.h"

#include "vcl/sysutils.h"

namespace mainUnit {

TMainForm* MainForm = nullptr;

namespace {

using namespace vcl;

// One row of the key mapping: the function's label and its key box.
struct KeyRow {
  const char* caption;
  int label_left;
  int box_left, box_top;
};

// The rows in the order of the remote-key function list, in four columns.
constexpr KeyRow kKeyRows[common::kRemoteKeyCount] = {
    {"播放", 18, 56, 48},     {"暂停", 18, 56, 73},     {"下曲", 18, 56, 104},
    {"快进", 18, 56, 131},    {"快退", 18, 56, 161},    {"声道", 18, 56, 190},
    {"音量＋", 18, 56, 218},  {"音量－", 18, 56, 245},  {"数字0", 137, 183, 47},
    {"数字1", 137, 183, 72},  {"数字2", 137, 183, 103}, {"数字3", 137, 183, 130},
    {"数字4", 137, 183, 160}, {"数字5", 137, 183, 189}, {"数字6", 137, 183, 217},
    {"数字7", 137, 183, 244}, {"数字8", 265, 303, 47},  {"数字9", 265, 303, 71},
    {"已选", 266, 303, 102},  {"优先", 266, 303, 130},  {"删歌", 266, 303, 160},
    {"上页", 266, 303, 189},  {"下页", 266, 303, 217},  {"确认", 266, 303, 244},
    {"返回", 381, 423, 48},   {"方向上", 381, 423, 77}, {"方向下", 381, 423, 104},
    {"方向左", 381, 423, 132}, {"方向右", 381, 423, 160}, {"酒水", 381, 423, 192},
};

// The key boxes in tab order, by box number: the second column runs from its
// top box to its bottom box and then upwards.
constexpr int kKeyTabOrder[common::kRemoteKeyCount] = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 15, 14, 13, 12, 11, 10,
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
};

// A label's text stands on its box's line: the box is 18 high and the text
// 12, so the label sits 3 below the box's top.
constexpr int kLabelDrop = 3;

// Every control is owned by the form (which finds it by name and frees it)
// and lies on its parent.
template <class T>
T* Place(TWinControl* parent, const char* name, int left, int top, int width, int height) {
  auto* c = new T(static_cast<TComponent*>(parent->ParentForm()));
  c->Name = name;
  c->Parent = parent;
  c->SetBounds(left, top, width, height);
  return c;
}

TLabel* PlaceLabel(TWinControl* parent, const char* name, int left, int top, const char* caption) {
  auto* label = new TLabel(static_cast<TComponent*>(parent->ParentForm()));
  label->Name = name;
  label->Parent = parent;
  label->Left = left;
  label->Top = top;
  label->Caption = caption;
  return label;
}

// The settings edits and the key boxes: lime with red text in the form's
// font.
void LimeAndRed(TEdit* edit) {
  edit->Color = clLime;
  edit->Font->Color = clRed;
}

TEdit* PlaceSettingsEdit(TWinControl* parent, const char* name, int left, int top, const char* text,
                         int tab_order) {
  auto* edit = Place<TEdit>(parent, name, left, top, 121, 20);
  edit->Text = text;
  edit->Ctl3D = true;
  edit->TabOrder = tab_order;
  LimeAndRed(edit);
  return edit;
}

TCheckBox* PlaceCheckBox(TWinControl* parent, const char* name, int left, int top, int width,
                         const char* caption, bool checked, int tab_order) {
  auto* box = Place<TCheckBox>(parent, name, left, top, width, 17);
  box->Caption = caption;
  box->Checked = checked;
  box->TabOrder = tab_order;
  return box;
}

TPanel* PlaceRule(TWinControl* parent, const char* name, int left, int top, int width, int height) {
  auto* panel = Place<TPanel>(parent, name, left, top, width, height);
  panel->BevelOuter = bvLowered;
  panel->TabStop = false;
  return panel;
}

}  // namespace

TMainForm::TMainForm(TComponent* Owner) : TForm(Owner) {
  Name = "MainForm";
  Caption = kTitle;
  SetBounds(0, 0, 497, 449);
  Position = poDesktopCenter;
  BorderStyle = bsSizeable;
  BorderIcons = TBorderIcons{biSystemMenu, biMinimize};
  Color = clBtnFace;
  Font->Name = "宋体";
  Font->Height = -12;
  Font->Color = clWindowText;
  Font->Charset = DEFAULT_CHARSET;

  // The form's own tab order: the key mapping, the two buttons, then the
  // client settings.
  mainGroupBox = Place<TGroupBox>(this, "mainGroupBox", 6, 112, 475, 273);
  mainGroupBox->Caption = "遥控器按键功能映射";
  mainGroupBox->TabOrder = 0;
  infoLabel = PlaceLabel(mainGroupBox, "infoLabel", 9, 20,
                         "提示：用鼠标选择相应的功能后的绿色块，然后按遥控器希望达到此功能的按键。");
  infoLabel->AutoSize = false;
  infoLabel->SetBounds(9, 20, 456, 13);
  infoLabel->Font->Color = clRed;
  Panel = PlaceRule(mainGroupBox, "Panel", 3, 40, 468, 2);
  Panel1 = PlaceRule(mainGroupBox, "Panel1", 116, 43, 2, 227);
  Panel2 = PlaceRule(mainGroupBox, "Panel2", 242, 44, 2, 227);
  Panel3 = PlaceRule(mainGroupBox, "Panel3", 364, 44, 2, 227);
  for (std::size_t i = 0; i < common::kRemoteKeyCount; ++i) {
    const KeyRow& row = kKeyRows[i];
    std::string n = IntToStr(static_cast<long long>(i + 1));
    KeyLabels[i] = PlaceLabel(mainGroupBox, ("Label" + n).c_str(), row.label_left, row.box_top + kLabelDrop,
                              row.caption);
    TEdit* box = Place<TEdit>(mainGroupBox, ("Edit" + n).c_str(), row.box_left, row.box_top, 41, 18);
    box->Text = common::kNoKeyCode;
    box->ReadOnly = true;
    box->Ctl3D = false;
    LimeAndRed(box);
    KeyEdits[i] = box;
  }
  for (std::size_t i = 0; i < common::kRemoteKeyCount; ++i) KeyEdits[kKeyTabOrder[i] - 1]->TabOrder = int(i);
#define TUNECFG_BIND_KEY_DOWN(n)                                                     \
  KeyEdits[n - 1]->OnKeyDown = [this](TObject* Sender, WORD& Key, TShiftState Shift) { \
    Edit##n##KeyDown(Sender, Key, Shift);                                            \
  };
  TUNECFG_KEY_BOXES(TUNECFG_BIND_KEY_DOWN)
#undef TUNECFG_BIND_KEY_DOWN

  okButton = Place<TButton>(this, "okButton", 318, 394, 75, 25);
  okButton->Caption = "确 定";
  okButton->TabOrder = 1;
  okButton->OnClick = [this](TObject* Sender) { okButtonClick(Sender); };
  CancelButton = Place<TButton>(this, "CancelButton", 406, 393, 75, 25);
  CancelButton->Caption = "放 弃";
  CancelButton->TabOrder = 2;
  CancelButton->OnClick = [this](TObject* Sender) { CancelButtonClick(Sender); };

  GroupBox1 = Place<TGroupBox>(this, "GroupBox1", 6, 0, 475, 105);
  GroupBox1->Caption = "客户端设置";
  GroupBox1->TabOrder = 3;
  Label33 = PlaceLabel(GroupBox1, "Label33", 8, 22, "VOD服务器名称：");
  vodnameEdit = PlaceSettingsEdit(GroupBox1, "vodnameEdit", 99, 18, "o-vra", 4);
  Label31 = PlaceLabel(GroupBox1, "Label31", 8, 49, "服务器IP地址：");
  IPEdit = PlaceSettingsEdit(GroupBox1, "IPEdit", 99, 45, "127.0.0.1", 0);
  Label32 = PlaceLabel(GroupBox1, "Label32", 257, 48, "KTV房间名称：");
  NameEdit = PlaceSettingsEdit(GroupBox1, "NameEdit", 337, 44, "Room1", 1);
  CheckBox1 = PlaceCheckBox(GroupBox1, "CheckBox1", 8, 76, 193, "在桌面创建VOD客户端快捷方式", true, 2);
  CheckBox2 = PlaceCheckBox(GroupBox1, "CheckBox2", 257, 75, 177, "随系统自动运行VOD客户端", false, 3);

  // The focus at start is Edit1: the first control of the tab order takes it
  // when the form is shown.
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
}

}  // namespace mainUnit
