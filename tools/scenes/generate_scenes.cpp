// Generates the two main scenes, "MainScene-Landscape" and "MainScene-Portrait", into the
// build tree's resource folder. Both are made from the same widgets (tools/scenes/widgets.h)
// and differ only in layout; the reader's book, whose pieces are tuned by hand, comes from
// the committed fragments resources/Scenes/Parts/Reader-<Orientation>.json and is spliced
// into the reader page as it is.
//
//   generate_scenes <source resource folder> <output resource folder>
//
// Layout units are those of the canvas: 1280x800 in landscape and 800x1280 in portrait, which
// the canvas scaler's Expand mode keeps whole on every screen (a wider or taller screen only
// adds room at the sides or ends, where the pages anchor their edges).

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/scenes/widgets.h"

namespace fs = std::filesystem;
using namespace scenes;

namespace {

struct Layout {
  bool portrait = false;
  float width = 1280, height = 800;
  const char* name = "Landscape";
};

// Mirroring ---------------------------------------------------------------------------------------

// The menu mirrors marked objects for Arabic by their anchors alone, so a marked object is
// placed by a share of its parent's width, with no horizontal offset: centred on `cx` of a
// parent `width` wide, `w` wide, at height `y` from the anchor row `ay`.
Rect Slot(float width, float cx, float w, float ay, float y, float h) {
  return Rect{(cx - w / 2) / width, ay, (cx + w / 2) / width, ay, 0.5f, 0.5f, 0, y, 0, h};
}
// A slot of the canvas, whose width follows the screen, holding a fixed-size widget centred
// in it (a round button stays round on a wide screen).
Node Slotted(const std::string& name, const Rect& slot, const std::string& id, Node content) {
  Node holder(name, slot, id);
  holder.child(content);
  return holder;
}

// Themes, sounds, sliding panels and gestures ------------------------------------------------------
// What the themes, the sound player and the HUD panels add to the scenes, one function per
// feature; the pages above call them at the points they concern.

// The theme buttons and the sound switch beside the about button, each in a slot of its
// own so the row mirrors for Arabic. A theme button wears that theme's round face whatever
// the current theme, so a child sees what it will get.
const char* const kThemeSlots[] = {"themeBoySlot", "themeMeadowSlot"};
constexpr const char* kSoundSlot = "soundSlot";

Node ThemeButton(const std::string& theme) {
  const std::string id = "theme" + theme;
  Node n(theme, At(0.5f, 0.5f, 0, 0, 96, 96), id);
  n.add(Component("Image", Json::object({{"sprite", Asset(theme + "/English/UI/ButtonRound")},
                                         {"color", "#FFFFFF"},
                                         {"raycastTarget", true}}),
                  id + "Face"));
  n.add(ButtonComponent(id + "Face", {Listener("themes", "changeTheme", theme)}, id + "Button"));
  n.child(Picture("Icon", Fill(15, 15, 15, 15), "IconTheme"));
  return n;
}

Node SoundSwitchButton() {
  Node n("Sound", At(0.5f, 0.5f, 0, 0, 96, 96), "sound");
  n.add(ImageComponent("ButtonRound", "#FFFFFF", true, false, "soundFace"));
  n.themed("ButtonRound");
  n.add(ButtonComponent("soundFace", {Listener("soundSwitch", "Toggle")}, "soundButton"));
  n.add(Component("SoundSwitch",
                  Json::object({{"onMark", Ref("soundOnObject")}, {"offMark", Ref("soundOffObject")}}),
                  "soundSwitch"));
  n.child(Picture("On", Fill(15, 15, 15, 15), "IconSoundOn", true, "soundOn"));
  n.child(Picture("Off", Fill(15, 15, 15, 15), "IconSoundOff", true, "soundOff").inactive());
  return n;
}

void AddThemeAndSoundButtons(Node& page, const Layout& l) {
  const char* themes[] = {"Boy", "Meadow"};
  for (int i = 0; i < 2; ++i)
    page.child(Slotted(std::string("Theme") + themes[i] + "Slot", Slot(l.width, 190.0f + 120.0f * i, 120, 1, -60, 110),
                       kThemeSlots[i], ThemeButton(themes[i])));
  page.child(Slotted("SoundSlot", Slot(l.width, 430, 120, 1, -60, 110), kSoundSlot, SoundSwitchButton()));
}

// A button whose state sprites follow the theme too: here the sprite of its disabled
// state, which the selected tab shows.
Json ThemedDisabledSprite(const std::string& sprite) {
  return Component("SelectableTheme",
                   Json::object({{"spriteState", Json::object({{"disabledSprite", Json::object({{"name", sprite},
                                                                                                {"path", "UI/" + sprite}})}})}}));
}

// The theme controller: theme buttons call it, and it turns the page over a change.
Json ThemeControllerComponent() { return Component("ThemeController", Json::object(), "themes"); }

// Sounds: a tap for every button, a chime for the stars, a rustle for every turned page,
// the greeting with the logo and the prompt of the new language after a change.
Json InterfaceSoundsComponent() {
  Json stars = Json::array();
  for (int i = 1; i <= 5; ++i)
    stars.push(Ref("Canvas/ReaderPage/Chrome/StarsSlot/Stars/Star" + std::to_string(i), "Button"));
  return Component("InterfaceSounds", Json::object({{"book", Ref("book")}, {"starButtons", stars}}));
}
Json GreetingSound() {
  return Component("DirectorySound", Json::object({{"sound", "SALAM_ALAIKOM"}, {"playOnEnable", true}}));
}
Json LanguagePromptSound() { return Component("DirectorySound", Json::object({{"playAfterLanguageChange", true}})); }

// Sliding panels: the about page's box cascades its parts in from the top while it fades
// in; the profile panel slides in from the side as one tile. The buttons that open and
// close them also tell the panels.
Json ShowPanel(const std::string& panelId, bool visible) { return Listener(panelId, "setVisible", visible); }

void MakeCascade(Node& box) {
  box.id = "aboutBoxObject";
  box.add(Component("CanvasGroup", Json::object({{"alpha", 0}})));
  Json parts = Json::array();
  for (const char* part : {"Logo", "Title", "Body", "Close"})
    parts.push(Ref(std::string("Canvas/AboutPage/Box/") + part, "RectTransform"));
  box.add(Component("AnimatedPanelHUD", Json::object({{"children", parts},
                                                      {"animStepDuration", 0.3f},
                                                      {"fadeSpeed", 3},
                                                      {"entryMethod", "EaseOut"},
                                                      {"exitMethod", "EaseIn"},
                                                      {"entryPosition", "Up"}}),
                    "aboutBox"));
}

Json SlidingTile() {
  return Component("MetroPanelHUD", Json::object({{"animStepDuration", 0.25f},
                                                  {"entryMethod", "EaseOut"},
                                                  {"exitMethod", "EaseIn"},
                                                  {"entryPosition", "Right"}}),
                   "profileSlide");
}

// The gesture recogniser comes from the initializer, once per process.
Json GesturesObject() {
  return Node("GesturesInitializer", Fill())
      .add(Component("GesturesInitializer", Json::object({{"editorGestures", Asset("Templates/Gestures")},
                                                          {"desktopGestures", Asset("Templates/Gestures")},
                                                          {"iosGestures", Asset("Templates/Gestures")},
                                                          {"androidGestures", Asset("Templates/Gestures")}})));
}

// A progress bar of 0 … 100 that only shows: its track, and the fill the slider stretches.
// `id` names the bar's object, `sliderId` its slider (none when empty).
Node ProgressBar(const Rect& r, float inset, const std::string& id, const std::string& sliderId) {
  Node bar("Progress", r, id);
  bar.add(ImageComponent("ProgressBack", "#FFFFFF", false, false));
  Node fillArea("FillArea", Fill(inset, inset, inset, inset));
  fillArea.child(Node("Fill", Fill(), id + "Fill").add(ImageComponent("ProgressFill", "#FFFFFF", false, false)));
  bar.child(fillArea);
  bar.add(Component("Slider", Json::object({{"minValue", 0},
                                            {"maxValue", 100},
                                            {"value", 0},
                                            {"interactable", false},
                                            {"transition", "None"},
                                            {"fillRect", Ref(id + "Fill", "RectTransform")}}),
                    sliderId));
  return bar;
}

// Pages ------------------------------------------------------------------------------------------

Node Page(const std::string& name, const std::string& id, bool active = false) {
  Node page(name, Fill(), id);
  page.add(GroupComponent());
  if (!active) page.inactive();
  return page;
}

Json LogoPage(const Layout& l) {
  Node page = Page("LogoPage", "logoPage", true);
  page.add(GreetingSound());
  float logoW = l.portrait ? 600 : 640, logoH = logoW * 405 / 720;
  page.child(Picture("Logo", At(0.5f, 0.5f, 0, l.portrait ? 120 : 70, logoW, logoH), "Logo"));
  page.child(Label("Welcome", At(0.5f, 0.5f, 0, l.portrait ? -240 : -250, 700, 90), "Welcome", 56, true,
                   Align::Center, Colors::Heading));
  return page;
}

Json LanguageTabs(const Layout& l) {
  // Each tab names its language in its own words and keeps its own font.
  Node tabs("Languages", At(0.5f, 0.5f, 0, 0, l.portrait ? 300 : 320, 76));
  tabs.add(Component("TabButtonsGroup",
                     Json::object({{"onIndexChanged", Json::array({Json::object(
                                                          {{"target", Asset("Localization")},
                                                           {"method", "setCurrentLanguageIndex"}})})}}),
                     "tabs"));
  tabs.add(Component("LanguageSelector", Json::object({{"languageSelector", Ref("tabs")}})));
  struct Tab {
    const char* name;
    const char* label;
    const char* font;
    float x0, x1;
  };
  for (const Tab& t : {Tab{"English", "English", Fonts::Bold, 0.0f, 0.5f},
                       Tab{"Arabic", "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9",  // العربية
                           "Fonts/NotoNaskhArabic-Bold", 0.5f, 1.0f}}) {
    std::string faceId = std::string("tab") + t.name + "Face";
    Node tab(t.name, Rect{t.x0, 0, t.x1, 1, 0.5f, 0.5f, 0, 0, -8, 0});
    tab.add(ImageComponent("TabOff", "#FFFFFF", true, false, faceId));
    tab.themed("TabOff");
    tab.add(Component(
        "Button", Json::object({{"targetGraphic", Ref(faceId)},
                                {"transition", "SpriteSwap"},
                                {"spriteState", Json::object({{"disabledSprite", Asset(Art("TabOn"))}})}})));
    tab.add(ThemedDisabledSprite("TabOn"));
    Node label("Label", Fill(4, 4, 4, 6));
    label.add(Component("ArabicText", Json::object({{"text", t.label},
                                                    {"font", Asset(t.font)},
                                                    {"fontSize", 28},
                                                    {"alignment", "MiddleCenter"},
                                                    {"color", Colors::Ink},
                                                    {"raycastTarget", false}})));
    tab.child(label);
    tabs.child(tab);
  }
  return Slotted("LanguagesSlot", l.portrait ? Slot(l.width, l.width - 170, 320, 1, -60, 80)
                                             : Slot(l.width, l.width - 190, 340, 1, -55, 80),
                 "languageTabs", tabs);
}

Json CategoryCard(const Layout& l, int id, const char* key, float x, float y, float size) {
  std::string cardId = "category" + std::to_string(id);
  Node card("Card", At(0.5f, 0.5f, 0, 0, size, size + 70), cardId);
  card.add(Component("CategoryButton",
                     Json::object({{"categoryId", id}, {"categoryLabel", Ref(cardId + "LabelLocalizer")}}),
                     cardId + "Button"));
  card.child(Node("Picture", Rect{0, 0, 1, 1, 0.5f, 1, 0, 0, 0, -70})
                 .add(ImageComponent("Category" + std::to_string(id), "#FFFFFF", true, true, cardId + "Face"))
                 .themed("Category" + std::to_string(id))
                 .add(ButtonComponent(cardId + "Face", {Listener(cardId + "Button", "OnClick")})));
  card.child(Label("Label", Rect{0, 0, 1, 0, 0.5f, 0, 0, 0, 40, 64}, key, l.portrait ? 34 : 32, true, Align::Center,
                   Colors::Heading, true, cardId + "Label"));
  // Mirrored for Arabic, so the first category is where reading starts.
  return Slotted("Category" + std::to_string(id), Slot(l.width, l.width / 2 + x, size, 0.5f, y, size + 70),
                 cardId + "Slot", card);
}

Json CategoriesPage(const Layout& l) {
  Node page = Page("CategoriesPage", "categories");
  page.child(Picture("Logo", l.portrait ? At(0.5f, 1, 0, -190, 360, 202) : At(0.5f, 1, 0, -86, 260, 146), "Logo"));
  page.child(Slotted("AboutSlot", Slot(l.width, 70, 120, 1, -60, 110), "aboutSlot",
                     IconButton("About", At(0.5f, 0.5f, 0, 0, 96, 96), "IconInfo",
                                {Listener("menu", "ShowAbout", true), ShowPanel("aboutBox", true)}, "aboutButton")));
  page.child(LanguageTabs(l));
  AddThemeAndSoundButtons(page, l);
  const char* keys[] = {"Animal friends", "Adventures", "Home and family"};
  if (l.portrait) {
    // Two cards side by side and the third below them, centred.
    page.child(CategoryCard(l, 1, keys[0], -190, 180, 320));
    page.child(CategoryCard(l, 2, keys[1], 190, 180, 320));
    page.child(CategoryCard(l, 3, keys[2], 0, -230, 320));
  } else {
    for (int i = 0; i < 3; ++i) page.child(CategoryCard(l, i + 1, keys[i], -390.0f + 390.0f * i, 40, 300));
  }
  return page;
}

// The profile strip under the categories, and the panel its button opens.
Json ProfileArea(const Layout& l) {
  Node area("Profile", l.portrait ? At(0.5f, 0, 0, 110, 740, 170) : At(0.5f, 0, 0, 78, 1000, 120), "profileArea");
  area.inactive();
  area.add(PanelComponent(false));
  area.themed("Panel");
  // The strip keeps its size on every screen, so its parts take shares of its width and
  // mirror inside it.
  const float h = l.portrait ? 170 : 120;
  const float sw = l.portrait ? 740 : 1000;
  const float avatar = h - 28;
  area.child(Picture("Avatar", Slot(sw, avatar / 2 + 8, avatar, 0.5f, 0, avatar), "Avatar", true, "avatar", false));
  const float textX = avatar + 24, textW = l.portrait ? 240 : 340;
  area.child(Label("Name", Slot(sw, textX + textW / 2, textW, 0.5f, 22, 50), "Guest", l.portrait ? 32 : 30, true,
                   Align::Left, Colors::Ink, true, "playerName"));
  area.child(Label("BooksRead", Slot(sw, textX + textW / 2, textW, 0.5f, -22, 40), "Books read", 22, false,
                   Align::Left, Colors::Ink, true, "booksRead"));
  const float barX = l.portrait ? 500 : 670, barW = l.portrait ? 160 : 300;
  area.child(ProgressBar(Slot(sw, barX, barW, 0.5f, l.portrait ? -22 : 0, 30), 3, "overall", ""));
  const float button = l.portrait ? 120 : 96;
  Node profileButton = IconButton("ProfileButton", Slot(sw, sw - button / 2 - 16, button, 0.5f, 0, button),
                                  "IconProfile", {Listener("profile", "OnProfileClick"), ShowPanel("profileSlide", true)},
                                  "profileButton");
  // Anchors that span the button's width: its own size comes from them.
  area.child(profileButton);
  return area;
}

Json ProfilePanel(const Layout& l) {
  Node panel("ProfilePanel", Fill(), "profilePanel");
  panel.inactive();
  panel.add(RawComponent(Colors::Dim, true));
  panel.add(GroupComponent());
  panel.add(SlidingTile());
  Node box("Box", At(0.5f, 0.5f, 0, 0, l.portrait ? 680 : 720, 440));
  box.add(PanelComponent(true));
  box.themed("Panel");
  box.child(Label("Title", At(0.5f, 1, 0, -60, 500, 70), "Profile", 44, true, Align::Center, Colors::Heading));
  box.child(PillButton("SignIn", At(0.5f, 0.5f, 0, -10, 420, 110), "IconSignIn", "Sign in",
                       {ShowPanel("profileSlide", false), Listener("profile", "SignIn")}, "signInButton"));
  box.child(PillButton("SignOut", At(0.5f, 0.5f, 0, -10, 420, 110), "IconSignOut", "Sign out",
                       {ShowPanel("profileSlide", false), Listener("profile", "SignOut")}, "signOutButton"));
  box.child(IconButton("Close", At(1, 1, -56, -56, 84, 84), "IconClose",
                       {ShowPanel("profileSlide", false)}, "profileClose"));
  panel.child(box);
  return panel;
}

Json AboutPage(const Layout& l) {
  Node page("AboutPage", Fill(), "aboutPage");
  page.inactive();
  page.add(RawComponent(Colors::Dim, true));
  page.add(GroupComponent());
  float w = l.portrait ? 720 : 900, h = l.portrait ? 740 : 620;
  Node box("Box", At(0.5f, 0.5f, 0, 0, w, h));
  box.add(PanelComponent(true));
  box.themed("Panel");
  // The cascade slides each part from off screen back to its rest position, which is
  // (0, 0): each part is a holder filling the box, with the widget placed inside it.
  auto part = [&box](const std::string& name, Node widget) { box.child(Node(name, Fill()).child(widget)); };
  part("Logo", Picture("Picture", At(0.5f, 1, 0, -110, 280, 158), "Logo"));
  part("Title", Label("Text", At(0.5f, 1, 0, -225, w - 120, 60), "About Hikaya", 40, true, Align::Center,
                      Colors::Heading));
  part("Body", Label("Text", Fill(60, 60, 60, 270), "AboutBody", l.portrait ? 28 : 26, false, Align::UpperCenter));
  part("Close", IconButton("Button", At(1, 1, -56, -56, 84, 84), "IconClose",
                           {Listener("menu", "ShowAbout", false), ShowPanel("aboutBox", false)}, "aboutClose"));
  MakeCascade(box);
  page.child(box);
  return page;
}

// One book on the shelf: the card with the cover and the book's number and progress, the
// title on its band under it, and the category. Cloned by the shelf for every book. The
// card's pieces sit where the frame artwork has its cover window and its info strip.
Json BookButtonTemplate(const Layout& l) {
  const float cardW = l.portrait ? 300 : 230, cardH = cardW / 0.7f;
  Node button("BookButton", Share(0, 0, 0.25f, 1), "bookButton");
  button.inactive();
  // The whole button takes the tap, title included.
  button.add(Component("Image", Json::object({{"color", Colors::Clear}, {"raycastTarget", true}})));
  button.add(ButtonComponent("bookCard", {Listener("bookButtonTemplate", "OnClick")}));
  button.add(Component("BookButton", Json::object({{"img", Ref("bookCover")},
                                                  {"bookTitle", Ref("readerTitle")},
                                                  {"bookTitle1", Ref("bookButtonTitle")},
                                                  {"categoryTitle", Ref("readerHeading")},
                                                  {"textSeries", Ref("bookButtonSeries")},
                                                  {"bookNumber", Ref("bookButtonNumber")},
                                                  {"mainMenuController", Ref("menu")},
                                                  {"ratingsHandler", Ref("ratings")},
                                                  {"progress", Ref("bookProgress")},
                                                  {"titleBand", Ref("bookTitleBand")}}),
                       "bookButtonTemplate"));
  Node card("Card", Rect{0.5f, 1, 0.5f, 1, 0.5f, 1, 0, -6, cardW, cardH});
  card.add(ImageComponent("BookFrame", "#FFFFFF", false, false, "bookCard"));
  card.themed("BookFrame");
  // The frame's cover window: 8 % in from the sides, 4.7 % from the top, down to 77 %.
  card.child(Node("Cover", Share(0.081f, 0.23f, 0.919f, 0.953f)).add(RawComponent("#FFFFFF", false, "bookCover")));
  // Its info strip, from 80 % to 93 % down.
  card.child(Label("Number", Share(0.1f, 0.068f, 0.5f, 0.203f), "", l.portrait ? 22 : 18, true, Align::Left,
                   Colors::Heading, false, "bookButtonNumber"));
  card.child(ProgressBar(Share(0.5f, 0.108f, 0.9f, 0.163f), 2, "bookProgressBar", "bookProgress"));
  button.child(card);
  const float bandH = l.portrait ? 64 : 54;
  Node band("TitleBand", Rect{0.5f, 1, 0.5f, 1, 0.5f, 1, 0, -(6 + cardH + 6), cardW, bandH});
  band.add(Component("Image", Json::object({{"color", "#2B3D5CD9"}, {"raycastTarget", false}}), "bookTitleBand"));
  band.child(Label("Title", Fill(6, 2, 6, 2), "", l.portrait ? 22 : 18, true, Align::Center, "#FFFFFF", false,
                   "bookButtonTitle"));
  button.child(band);
  button.child(Label("Series", Rect{0.5f, 1, 0.5f, 1, 0.5f, 1, 0, -(6 + cardH + 6 + bandH + 2), cardW, 26}, "",
                     l.portrait ? 20 : 16, false, Align::Center, Colors::Ink, false, "bookButtonSeries"));
  return button;
}

Json ShelfPage(const Layout& l) {
  Node page = Page("ShelfPage", "shelfPage");
  page.add(Component("BooksButtons",
                     Json::object({{"bookCtrl", Ref("book")},
                                   {"bookRoot", Ref("readerPage", "RectTransform")},
                                   {"root", Ref("shelfRow", "RectTransform")},
                                   {"buttonTemplate", Ref("bookButtonTemplate")},
                                   {"defaultBtnLeft", Ref("shelfLeftButton")},
                                   {"defaultBtnRight", Ref("shelfRightButton")},
                                   {"categoryLabel", Ref("shelfTitleLocalizer")},
                                   {"emptyNote", Ref("shelfEmpty")},
                                   {"animationCurve", Json::object({{"keys", Json::array({
                                       Json::object({{"time", 0}, {"value", 0}, {"inTangent", 0}, {"outTangent", 2.6f}}),
                                       Json::object({{"time", 0.7f}, {"value", 1.08f}, {"inTangent", 0}, {"outTangent", 0}}),
                                       Json::object({{"time", 1}, {"value", 1}, {"inTangent", 0}, {"outTangent", 0}})})}})}}),
                     "shelf"));
  page.child(Slotted("BackSlot", Slot(l.width, 70, 120, 1, -64, 110), "shelfBack",
                     IconButton("Back", At(0.5f, 0.5f, 0, 0, 96, 96), "IconArrowLeft",
                                {Listener("menu", "ShowCategories")}, "shelfBackButton", "shelfBackIcon")));
  page.child(Label("Title", l.portrait ? At(0.5f, 1, 0, -64, 560, 80) : At(0.5f, 1, 0, -64, 800, 80), "Books",
                   l.portrait ? 44 : 46, true, Align::Center, Colors::Heading, true, "shelfTitle"));
  page.child(Label("Empty", At(0.5f, 0.5f, 0, 0, 700, 100), "No books yet", 36, true, Align::Center, Colors::Ink,
                   true, "shelfEmptyText")
                 .inactive());
  // The note is its own object so the shelf can switch it; the label helper made it.
  page.children.back().set("id", "shelfEmpty");  // replaces the label's own object id
  if (l.portrait) {
    // A scrolling grid of two columns.
    Node view("ScrollView", Fill(20, 20, 20, 140), "shelfView");
    view.add(Component("Image", Json::object({{"color", "#FFFFFF01"}, {"raycastTarget", true}})));
    view.add(Component("Mask", Json::object({{"showMaskGraphic", false}})));
    view.add(Component("ScrollRect", Json::object({{"content", Ref("shelfRow", "RectTransform")},
                                                   {"vertical", true},
                                                   {"horizontal", false},
                                                   {"endPadding", 24}})));
    Node row("Row", Fill(), "shelfRow");
    row.add(Component("GridLayoutGroup", Json::object({{"cellSize", Vec(370, 540)},
                                                       {"spacing", Vec(14, 16)},
                                                       {"padding", Json::object({{"left", 3}, {"right", 3}, {"top", 6}, {"bottom", 6}})},
                                                       {"startCorner", "UpperLeft"},
                                                       {"startAxis", "Horizontal"},
                                                       {"childAlignment", "UpperCenter"},
                                                       {"constraint", "FixedColumnCount"},
                                                       {"constraintCount", 2}})));
    view.child(row);
    page.child(view);
  } else {
    Node row("Row", Fill(140, 140, 140, 165), "shelfRow");
    row.add(Component("Image", Json::object({{"color", "#FFFFFF01"}, {"raycastTarget", false}})));
    row.add(Component("Mask", Json::object({{"showMaskGraphic", false}})));
    page.child(row);
  }
  page.child(IconButton("Left", At(0, 0.5f, 74, -12, 110, 110), "IconArrowLeft", {}, "shelfLeft"));
  page.child(IconButton("Right", At(1, 0.5f, -74, -12, 110, 110), "IconArrowRight", {}, "shelfRight"));
  return page;
}

// Reading aloud and the caption settings ---------------------------------------------------------
// Read to me, and the three caption settings (larger type, both languages, vowel marks), each
// in a slot of its own so the chrome mirrors for Arabic. They live where the book leaves room:
// in landscape the margins beside the book (the settings under the previous-page button, Read
// to me under the next-page button), in portrait a row between the page number and the page.
// The components that run them sit on the chrome; the buttons show only for a book whose
// text layer gives them something to do.
const char* const kReadingSlots[] = {"readAloudSlot",  "largeTypeSlot", "bothLanguagesSlot",
                                     "vowelMarksSlot", "recordSlot",    "removeRecordingSlot"};

Node ReadAloudButton(float size) {
  Node n("ReadAloud", At(0.5f, 0.5f, 0, 0, size, size), "readAloud");
  n.add(ImageComponent("ButtonRound", "#FFFFFF", true, false, "readAloudFace"));
  n.themed("ButtonRound");
  n.add(ButtonComponent("readAloudFace", {Listener("readToMe", "Toggle")}, "readAloudButton"));
  const float inset = size * 0.16f;
  n.child(Picture("Play", Fill(inset, inset, inset, inset), "IconReadAloud", true, "readAloudPlay"));
  n.child(Picture("Stop", Fill(inset, inset, inset, inset), "IconStop", true, "readAloudStop").inactive());
  return n;
}

void AddReadingButtons(Node& chrome, const Layout& l) {
  struct Toggle {
    const char* name;
    const char* icon;
    const char* method;
    const char* id;
  };
  const Toggle toggles[] = {{"LargeType", "IconTextSize", "ToggleLargeType", "largeType"},
                            {"BothLanguages", "IconLanguages", "ToggleBothLanguages", "bothLanguages"},
                            {"VowelMarks", "IconVowelMarks", "ToggleVowelMarks", "vowelMarks"}};
  const float toggle = l.portrait ? 62 : 70;
  for (int i = 0; i < 3; ++i) {
    const Toggle& t = toggles[i];
    const Rect slot = l.portrait ? Slot(l.width, 60.0f + 78.0f * float(i), 76, 1, -154, toggle)
                                 : Slot(l.width, 60, 110, 0, 74.0f + 84.0f * float(i), toggle);
    chrome.child(Slotted(std::string(t.name) + "Slot", slot, kReadingSlots[i + 1],
                         IconButton(t.name, At(0.5f, 0.5f, 0, 0, toggle, toggle), t.icon,
                                    {Listener("captionToggles", t.method)}, t.id)));
  }
  const float read = l.portrait ? 72 : 96;
  chrome.child(Slotted("ReadAloudSlot",
                       l.portrait ? Slot(l.width, l.width - 60, 100, 1, -154, read)
                                  : Slot(l.width, l.width - 60, 110, 0, 90, read),
                       kReadingSlots[0], ReadAloudButton(read)));
  // The parent's recording buttons beside Read to me, smaller (they are for the grown-up):
  // the microphone records the page shown, the bin removes its recording and shows only
  // while there is one.
  const float parent = l.portrait ? 56 : 64;
  Node mic = IconButton("Record", At(0.5f, 0.5f, 0, 0, parent, parent), "IconMicrophone",
                        {Listener("voiceRecorder", "ToggleRecording")}, "record");
  mic.children.back().set("id", "recordIdle");
  const float inset = parent * 0.16f;
  mic.child(Picture("Recording", Fill(inset, inset, inset, inset), "IconRecording", true, "recordOn").inactive());
  chrome.child(Slotted("RecordSlot",
                       l.portrait ? Slot(l.width, l.width - 148, 84, 1, -154, parent)
                                  : Slot(l.width, l.width - 60, 110, 0, 196, parent),
                       kReadingSlots[4], mic));
  chrome.child(Slotted("RemoveRecordingSlot",
                       l.portrait ? Slot(l.width, l.width - 222, 70, 1, -154, parent)
                                  : Slot(l.width, l.width - 60, 110, 0, 276, parent),
                       kReadingSlots[5],
                       IconButton("RemoveRecording", At(0.5f, 0.5f, 0, 0, parent, parent), "IconRemove",
                                  {Listener("voiceRecorder", "RemoveRecording")}, "removeRecording"))
                   .inactive());
  chrome.add(Component("VoiceRecorder", Json::object({{"book", Ref("book")},
                                                      {"recordingMark", Ref("recordOnObject")},
                                                      {"idleMark", Ref("recordIdle")},
                                                      {"removeButton", Ref(kReadingSlots[5])}}),
                       "voiceRecorder"));
  chrome.add(Component("ReadToMe", Json::object({{"book", Ref("book")},
                                                 {"flipper", Ref("flipper")},
                                                 {"button", Ref(kReadingSlots[0])},
                                                 {"playIcon", Ref("readAloudPlayObject")},
                                                 {"stopIcon", Ref("readAloudStopObject")},
                                                 {"touchArea", Ref(l.portrait ? "pageWindow" : "BookPanel", "RectTransform")}}),
                       "readToMe"));
  Json toggleFields = Json::object({{"book", Ref("book")}});
  for (int i = 0; i < 3; ++i) {
    toggleFields.set(toggles[i].id, Ref(kReadingSlots[i + 1]));
    toggleFields.set(std::string(toggles[i].id) + "Face", Ref(std::string(toggles[i].id) + "Face"));
  }
  chrome.add(Component("CaptionToggles", toggleFields, "captionToggles"));
}

// The reader page: the book from its fragment, with the way back, the heading, the title
// and the stars around it.
Json ReaderPage(const Layout& l, const std::string& readerFragment) {
  Node page = Page("ReaderPage", "readerPage");
  page.child(Json(Json::Raw{readerFragment}));
  Node chrome("Chrome", Fill());
  chrome.child(Slotted("BackSlot", l.portrait ? Slot(l.width, 52, 100, 1, -48, 90) : Slot(l.width, 60, 110, 1, -52, 96),
                       "readerBack",
                       IconButton("Back", At(0.5f, 0.5f, 0, 0, l.portrait ? 80 : 84, l.portrait ? 80 : 84),
                                  "IconArrowLeft", {Listener("menu", "ShowBooks", true)}, "readerBackButton",
                                  "readerBackIcon")));
  float textX = l.portrait ? 110 : 118;
  float textW = l.portrait ? 560 : 420;
  Node titles("Titles", Rect{textX / l.width, 1, (textX + textW) / l.width, 1, 0.5f, 1, 0, -6, 0, 92}, "readerTitles");
  titles.child(Label("Heading", Rect{0, 1, 1, 1, 0.5f, 1, 0, 0, 0, 30}, "", 20, false, Align::Left, Colors::Ink, false,
                     "readerHeading"));
  // Two lines for a long title.
  titles.child(Label("Title", Rect{0, 1, 1, 1, 0.5f, 1, 0, -30, 0, 60}, "", l.portrait ? 24 : 22, true,
                     Align::UpperLeft, Colors::Heading, false, "readerTitle"));
  chrome.child(titles);
  // Five stars; each one rates the book with its own count.
  float star = 64, gap = l.portrait ? 10 : 8;  // 64 px: a small finger finds them
  const float rowW = 5 * star + 4 * gap;
  Node stars("Stars", At(0.5f, 0.5f, 0, 0, rowW, star));
  Json starImages = Json::array();
  for (int i = 1; i <= 5; ++i) {
    std::string id = "star" + std::to_string(i);
    Node s("Star" + std::to_string(i), At(0, 0.5f, star / 2 + (i - 1) * (star + gap), 0, star, star));
    s.add(ImageComponent("StarOff", "#FFFFFF", true, true, id));
    s.add(ButtonComponent(id, {Listener("ratings", "OnStarsClicked", i)}));
    stars.child(s);
    starImages.push(Ref(id));
  }
  stars.add(Component("RatingHandler", Json::object({{"stars", starImages},
                                                     {"whiteStar", Asset(Art("StarOff"))},
                                                     {"yellowStar", Asset(Art("StarOn"))}}),
                      "ratings"));
  chrome.child(Slotted("StarsSlot", l.portrait ? Slot(l.width, l.width / 2, rowW, 0, 90, star)
                                              : Slot(l.width, l.width - rowW / 2 - 24, rowW, 1, -52, star),
                       "starRow", stars));
  AddReadingButtons(chrome, l);
  page.child(chrome);
  return page;
}

// The scene -------------------------------------------------------------------------------------

std::string ReadFragment(const fs::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path.string();
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  rapidjson::Document doc;
  doc.Parse<rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag>(text.str().c_str());
  if (doc.HasParseError()) {
    *error = path.string() + ": " + rapidjson::GetParseError_En(doc.GetParseError()) + " at byte " +
             std::to_string(doc.GetErrorOffset());
    return {};
  }
  if (!doc.IsObject() || !doc.HasMember("object") || !doc["object"].IsObject()) {
    *error = path.string() + ": expected a template file {\"object\": {...}}";
    return {};
  }
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  doc["object"].Accept(writer);
  return buffer.GetString();
}

Json Scene(const Layout& l, const std::string& readerFragment) {
  Json objects = Json::array();
  objects.push(Node("EventSystem", Fill()).add(Component("EventSystem")));
  objects.push(GesturesObject());
  objects.push(Node("App", Fill()).add(Component("AppController")));

  Node canvas("Canvas", Fill(), "canvasObject");
  canvas.components.clear();
  canvas.add(Json::object({{"kind", "RectTransform"}}));
  canvas.add(Component("Canvas", Json::object(), "canvas"));
  canvas.add(Component("CanvasScaler", Json::object({{"uiScaleMode", "ScaleWithScreenSize"},
                                                     {"referenceResolution", Vec(l.width, l.height)},
                                                     {"screenMatchMode", "Expand"}})));
  canvas.child(Node("Background", Fill())
                   .add(Component("RawImage", Json::object({{"color", "#FBEFD9"}, {"raycastTarget", false}})))
                   .child(Picture("Picture", Fill(), std::string("Background-") + l.name, false)));
  canvas.child(LogoPage(l));
  canvas.child(CategoriesPage(l));
  canvas.child(ShelfPage(l));
  canvas.child(ReaderPage(l, readerFragment));
  canvas.child(ProfileArea(l));
  canvas.child(ProfilePanel(l));
  canvas.child(AboutPage(l));

  // Templates the menu clones.
  canvas.child(Node("Stock", Fill()).inactive().child(BookButtonTemplate(l)));

  // The menu's state and the profile live on one object.
  Json align = Json::array();
  for (const char* id : {"category1Slot", "category2Slot", "category3Slot", "aboutSlot", "languageTabs", "shelfBack", "readerBack", "readerTitles", "starRow",
                         kReadingSlots[0], kReadingSlots[1], kReadingSlots[2], kReadingSlots[3], kReadingSlots[4],
                         kReadingSlots[5],
                         "avatarObject", "playerNameObject", "booksReadObject", "profileButton", "overall",
                         kThemeSlots[0], kThemeSlots[1], kSoundSlot})
    align.push(Ref(id));
  Node menu("Menu", Fill());
  menu.add(Component("MainMenuController",
                     Json::object({{"inputLocker", Ref("inputLocker")},
                                   {"booksRoot", Ref("shelf")},
                                   {"bookRoot", Ref("readerPage", "RectTransform")},
                                   {"logoPage", Ref("logoPage")},
                                   {"aboutPage", Ref("aboutPage")},
                                   {"categories", Ref("categories")},
                                   {"profile", Ref("profileArea")},
                                   {"blendDuration", 0.5f},
                                   {"alignObjects", align},
                                   {"arrows", Json::array({Ref("shelfBackIcon"), Ref("readerBackIcon")})},
                                   // What Escape presses: the open panel's close, else the page's back.
                                   {"backButtons", Json::array({Ref("aboutCloseButton"), Ref("profileCloseButton"),
                                                                Ref("readerBackButtonButton"),
                                                                Ref("shelfBackButtonButton")})},
                                   {"leftArrow", Asset(Art("IconArrowLeft"))},
                                   {"rightArrow", Asset(Art("IconArrowRight"))}}),
                     "menu"));
  menu.add(Component("PlayerProfile", Json::object({{"name", Ref("playerName")},
                                                    {"progressSlider", Ref("overall", "Slider")},
                                                    {"avatar", Ref("avatar")},
                                                    {"playerProfileGui", Ref("profilePanel")},
                                                    {"signInBtn", Ref("signInButton")},
                                                    {"signOutBtn", Ref("signOutButton")},
                                                    {"defaultAvatar", Asset(Art("Avatar"))}}),
                     "profile"));
  menu.add(ThemeControllerComponent());
  menu.add(LanguagePromptSound());
  canvas.add(InterfaceSoundsComponent());
  canvas.child(menu);
  canvas.child(Node("InputLocker", Fill(), "inputLocker").inactive().add(RawComponent(Colors::Clear, true)));
  objects.push(canvas);
  return Json::object({{"objects", objects}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: generate_scenes <source resource folder> <output resource folder>\n");
    return 2;
  }
  fs::path source = argv[1], out = argv[2];
  std::error_code ec;
  fs::create_directories(out / "Scenes", ec);
  for (Layout l : {Layout{false, 1280, 800, "Landscape"}, Layout{true, 800, 1280, "Portrait"}}) {
    std::string error;
    std::string reader = ReadFragment(source / "Scenes" / "Parts" / (std::string("Reader-") + l.name + ".json"), &error);
    if (!error.empty()) {
      std::fprintf(stderr, "generate_scenes: %s\n", error.c_str());
      return 1;
    }
    fs::path file = out / "Scenes" / (std::string("MainScene-") + l.name + ".json");
    std::ofstream os(file, std::ios::binary);
    os << "// Generated by tools/scenes/generate_scenes.cpp from its widgets and\n"
       << "// resources/Scenes/Parts/Reader-" << l.name << ".json; edit those, not this file.\n"
       << Scene(l, reader).Write() << "\n";
    if (!os) {
      std::fprintf(stderr, "generate_scenes: cannot write %s\n", file.string().c_str());
      return 1;
    }
  }
  return 0;
}
