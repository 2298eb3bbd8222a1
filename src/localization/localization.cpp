/*
 * Looks up interface texts by key and carries a language change from request to commit. A request
 * enters through setCurrentLanguage, which announces it and hands a commit callback to the
 * transition hook, or runs it directly when the hook is empty; OnScreenShotTaken then stores the
 * language and notifies listeners. Text lookups and writes share findItem, which checks cached
 * positions against Items before using them. The stored language is read lazily, with
 * loadFromPrefs_ marking that the next read must go to the settings store.
 */
#include "src/localization/localization.h"

#include <memory>
#include <utility>

#include "engine/platform/log.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/resources.h"
#include "engine/services/services.h"
#include "src/util/utiles.h"

namespace hikaya {

HIKAYA_REFLECT_RECORD(LocalizationItem) {
  kind.field("Key", &LocalizationItem::Key)
      .field("Strings", &LocalizationItem::Strings)
      .field("Description", &LocalizationItem::Description)
      .field("Selected", &LocalizationItem::Selected)
      .field("EditorStrings", &LocalizationItem::EditorStrings);
}

HIKAYA_REFLECT(Localization, engine::Object) {
  kind.field("OnPreLanguageChanged", &Localization::OnPreLanguageChanged)
      .field("DefaultLanguage", &Localization::DefaultLanguage)
      .field("OnLanguageChanged", &Localization::OnLanguageChanged)
      .field("Items", &Localization::Items)
      .property("CurrentLanguage", &Localization::CurrentLanguage, &Localization::setCurrentLanguage)
      .property("CurrentLanguageIndex", &Localization::CurrentLanguageIndex,
                &Localization::setCurrentLanguageIndex)
      // Scenes wire the language tab group's index event to one of these.
      .method("setCurrentLanguageIndex", &Localization::setCurrentLanguageIndex)
      .method("setCurrentLanguage", &Localization::setCurrentLanguage)
      .method("OnScreenShotTaken", &Localization::OnScreenShotTaken);
}

namespace {

// Must grow together with the Languages values: IsLanguage accepts only 0 and 1, and setters and
// the stored-value check refuse the rest.
constexpr int kLanguageCount = 2;

bool IsLanguage(int value) { return value >= 0 && value < kLanguageCount; }

}  // namespace

bool LocalizationItem::NeedCleanup() const {
  if (Key.find('<') != std::string::npos) return false;
  // Placeholders made by GetStringImp hold the key three times and so count as untranslated; an
  // item with only two texts never matches this test.
  if (Strings.size() >= 3 && Strings[0] == Strings[1] && Strings[1] == Strings[2]) return true;
  return UTILES::IsArabic(Key);
}

std::function<void(int, std::function<void()>)> Localization::StartLanguageTransition;

// A handle, not a pointer: the engine destroys every object when it shuts down (tests
// restart it), and the handle notices so the next call loads afresh.
engine::Ref<Localization> Localization::instance_;

Localization::Localization() : Object(DATA_NAME()) {}

std::string Localization::DATA() {
  return engine::Paths::ResourcesPath() + "/Resources/" + DATA_NAME() + ".asset";
}

Localization* Localization::Instance() {
  if (!instance_) instance_ = engine::Resources::Load<Localization>(DATA_NAME());
  return instance_.get();
}

void Localization::SetStartLanguage(Languages language) {
  if (!IsLanguage(int(language))) return;
  engine::SettingsStore::Get().SetInt(kLanguageKey, int(language));
  // Reads instance_ instead of calling Instance(), so choosing a language does not load the table.
  if (Localization* table = instance_.get()) table->loadFromPrefs_ = true;
}

bool Localization::ParseLanguageCode(const std::string& code, Languages& language) {
  if (code == "en" || code == "English") {
    language = Languages::English;
    return true;
  }
  if (code == "ar" || code == "Arabic") {
    language = Languages::Arabic;
    return true;
  }
  return false;
}

Languages Localization::CurrentLanguage() const {
  if (loadFromPrefs_) {
    // Cleared before the stored number is checked, so an unknown number is logged on the first
    // read and not on every later call.
    loadFromPrefs_ = false;
    const int stored = engine::SettingsStore::Get().GetInt(kLanguageKey, int(DefaultLanguage));
    if (IsLanguage(stored)) {
      currentLanguage_ = Languages(stored);
    } else {
      // A number that is no language would index past every item's texts.
      engine::Debug::LogWarning("Localization: stored language " + std::to_string(stored) +
                                " is unknown, using " + LanguageName(DefaultLanguage));
      currentLanguage_ = DefaultLanguage;
    }
  }
  return currentLanguage_;
}

void Localization::setCurrentLanguage(Languages language) {
  if (!IsLanguage(int(language))) {
    engine::Debug::LogWarning("Localization: no language " + std::to_string(int(language)));
    return;
  }
  // Through the getter, so a request made before anything read the stored language is
  // compared with that language rather than with the unread default.
  const Languages current = CurrentLanguage();
  if (language == current) return;
  // Raised while CurrentLanguage still returns the old language, so listeners must take the new
  // one from the argument.
  OnPreLanguageChanged.Invoke(language);
  // A higher language number leaves to the left, a lower one to the right: English (0) to Arabic
  // (1) gives kExitLeft, 3.
  const int exit = int(language) > int(current) ? kExitLeft : kExitRight;
  // The callback may run after this call has returned, so it holds a handle and does nothing if
  // the table is gone by then.
  engine::Ref<Localization> self(this);
  auto commit = [self, language] {
    if (Localization* table = self.get()) table->OnScreenShotTaken(language);
  };
  if (StartLanguageTransition) {
    StartLanguageTransition(exit, std::move(commit));
  } else {
    commit();
  }
}

void Localization::setCurrentLanguageIndex(int index) {
  if (index < 0) return;
  setCurrentLanguage(Languages(index));
}

void Localization::OnScreenShotTaken(Languages language) {
  if (!IsLanguage(int(language))) return;
  // Both members are set before the event is raised, so a listener calling CurrentLanguage gets
  // the new value without a read from the store.
  currentLanguage_ = language;
  loadFromPrefs_ = false;
  engine::SettingsStore& store = engine::SettingsStore::Get();
  store.SetInt(kLanguageKey, int(language));
  // The reader chose this language; a crash before the next save must not take it back.
  store.Save();
  OnLanguageChanged.Invoke();
  engine::Services::analytics().LogEvent(LanguageName(language));
}

int Localization::findItem(const std::string& key, bool cacheWhenFound) {
  if (auto it = itemDic_.find(key); it != itemDic_.end()) {
    // A cached position counts only while the item there still has this key. After Items is
    // reordered or shortened, the stale entry is dropped and the scan below finds the item again.
    if (it->second < Items.size() && Items[it->second].Key == key) return int(it->second);
    itemDic_.erase(it);
  }
  // Among duplicate keys the scan picks the first in table order. A miss is not cached, so an
  // unknown key costs a full pass.
  for (size_t i = 0; i < Items.size(); ++i) {
    if (Items[i].Key != key) continue;
    if (cacheWhenFound) itemDic_[key] = i;
    return int(i);
  }
  return -1;
}

std::string Localization::GetString(const std::string& key, const std::string& description,
                                    Languages language) {
  Localization* table = Instance();
  if (!table) return key;  // without a table every key shows as itself
  return table->GetStringImp(key, description, language);
}

std::string Localization::GetString(const std::string& key, const std::string& description) {
  Localization* table = Instance();
  if (!table) return key;
  return table->GetStringImp(key, description, table->CurrentLanguage());
}

std::string Localization::GetStringImp(const std::string& key, const std::string& description,
                                       Languages language) {
  if (key.empty()) return {};
  const int index = findItem(key, true);
  if (index < 0) {
    // Filling the texts with the key lets later calls find this item and show the key again. The
    // push can move the items, so references into Items must not be held across a lookup.
    Items.push_back(LocalizationItem{key, {key, key, key}, description, false, {}});
    return key;
  }
  const LocalizationItem& item = Items[size_t(index)];
  // A negative value turns into a huge slot number and takes the fallback below instead of
  // indexing.
  const size_t slot = size_t(int(language));
  if (slot < item.Strings.size()) return item.Strings[slot];
  // An item written without this language: its English text beats a hole on screen.
  engine::Debug::LogWarning("Localization: \"" + key + "\" has no " + LanguageName(language) + " text");
  return item.Strings.empty() ? key : item.Strings.front();
}

bool Localization::PutString(const std::string& key, const std::vector<std::string>& values,
                             const std::string& description) {
  Localization* table = Instance();
  return table ? table->PutStringImp(key, values, description) : false;
}

bool Localization::PutStringImp(const std::string& key, const std::vector<std::string>& values,
                                const std::string& description) {
  const int index = findItem(key, true);
  if (index < 0) {
    if (key.empty() || values.empty()) {
      engine::Debug::LogError("Localization: PutString needs a key and at least one text");
      return false;
    }
    // New items hold three texts; missing ones repeat the key, as placeholders do.
    LocalizationItem item{key, {}, description, false, {}};
    // With key "Book" and the single value "Books", the item gets "Books", "Book", "Book".
    for (size_t i = 0; i < 3; ++i) item.Strings.push_back(i < values.size() ? values[i] : key);
    Items.push_back(std::move(item));
    return true;
  }
  LocalizationItem& item = Items[size_t(index)];
  bool changed = false;
  // Only the slots given are written: one value for an item with two texts leaves the second as it
  // was. The description argument is not used for an existing item.
  for (size_t i = 0; i < values.size(); ++i) {
    if (i >= item.Strings.size()) item.Strings.resize(i + 1);
    if (item.Strings[i] == values[i]) continue;
    engine::Debug::LogWarning(key + " - old:" + item.Strings[i] + " new:" + values[i]);
    item.Strings[i] = values[i];
    changed = true;
  }
  return changed;
}

}  // namespace hikaya
