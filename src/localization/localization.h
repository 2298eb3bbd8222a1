#pragma once
// The localization table: the "Localization" data asset (resources/Localization.json), the
// current interface language and the protocol that changes it.
//
//   { "kind": "Localization",
//     "fields": { "DefaultLanguage": "English",
//                 "Items": [ { "Key": "Book", "Strings": ["Book", "كتاب"], "Description": "shelf" } ] } }
//
// A language change has two sides. Setting CurrentLanguage raises OnPreLanguageChanged and
// starts the sliding capture transition; nothing is stored yet, so the capture shows the
// screen in the old language. When the capture has been taken the transition calls
// OnScreenShotTaken, which stores the language, raises OnLanguageChanged (every listener
// refreshes underneath the captured picture) and sends the analytics event "English" or
// "Arabic".
//
// Main thread only; the lookup cache is unsynchronised state.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "src/books/languages.h"

namespace hikaya {

// One localized key.
struct LocalizationItem {
  std::string Key;                         // compared by exact equality
  std::vector<std::string> Strings;        // one text per Languages value (0 English, 1 Arabic)
  std::string Description;                 // where the key is used; for run-time items the asker's scene path
  bool Selected = false;                   // table-editing state; nothing at run time reads it
  std::vector<std::string> EditorStrings;  // table-editing state; nothing at run time reads it

  // For table maintenance: an entry that carries no translation. False for keys with "<"
  // (markup is kept on purpose); else true when the first three texts are all equal, or
  // when the key itself is Arabic (keys are meant to be English).
  bool NeedCleanup() const;
};

class Localization : public engine::Object {
 public:
  Localization();

  // Where the capture transition leaves the screen, by its exit-position numbers.
  static constexpr int kExitRight = 1;
  static constexpr int kExitLeft = 3;
  // Starts the sliding capture transition that hides a language change: the picture
  // leaves by `exitPosition` (0 up, 1 right, 2 down, 3 left) and `onCaptured` is called
  // once, right after the screen has been captured. The capture subsystem fills this in;
  // while it is empty a change is committed at once, without a transition (headless tools,
  // tests of other parts).
  static std::function<void(int exitPosition, std::function<void()> onCaptured)> StartLanguageTransition;

  // Asset names, for table-editing tools; nothing at run time uses DATA or DATA_ASSET.
  static std::string DATA_NAME() { return "Localization"; }
  static std::string DATA();
  static std::string DATA_ASSET() { return "Assets/Resources/Localization.asset"; }
  // Settings-store key of the current language (integer, the Languages value).
  static constexpr const char* kLanguageKey = "CurrentLanguage";

  // The command line's choice (hikaya --lang en|ar), before the interface starts: stores the
  // language without a transition or an event; a table already loaded reads it afresh.
  static void SetStartLanguage(Languages language);
  // "en" or "English" for English, "ar" or "Arabic" for Arabic; false for anything else.
  static bool ParseLanguageCode(const std::string& code, Languages& language);

  // Loads "Localization" from the resource folder on first use; none while the asset is
  // missing or malformed (tried again on the next call).
  static Localization* Instance();

  // The current language: read once from the settings store (DefaultLanguage when none, or
  // when the stored number is no language), then the cached value.
  Languages CurrentLanguage() const;
  // Starts a change to `language` (see above); the same language as now does nothing.
  void setCurrentLanguage(Languages language);
  int CurrentLanguageIndex() const { return int(CurrentLanguage()); }
  // Entry for UI events (the language tab group's index): negative values are ignored.
  void setCurrentLanguageIndex(int index);
  // The commit side, called from the transition's capture event.
  void OnScreenShotTaken(Languages language);

  // The text of `key` in a language; the key itself when the table has none (a
  // placeholder item remembers the description), "" for an empty key.
  static std::string GetString(const std::string& key, const std::string& description, Languages language);
  static std::string GetString(const std::string& key, const std::string& description);
  std::string GetStringImp(const std::string& key, const std::string& description, Languages language);
  // Stores texts for a key (values in Languages order); true when anything was added or
  // changed. Each changed text is logged as a warning "<key> - old:<old> new:<new>".
  static bool PutString(const std::string& key, const std::vector<std::string>& values,
                        const std::string& description);
  bool PutStringImp(const std::string& key, const std::vector<std::string>& values,
                    const std::string& description);

  // Fields -----------------------------------------------------------------------------
  engine::UIEvent<Languages> OnPreLanguageChanged;  // the requested language, before the change shows
  Languages DefaultLanguage = Languages::English;   // used when the settings store holds none
  engine::UIEvent<> OnLanguageChanged;              // after the new language is committed
  std::vector<LocalizationItem> Items;              // the table, plus run-time placeholders

 private:
  // The index of the item with `key`, through the cache, else by search (entered in the
  // cache when found); -1 when there is none.
  int findItem(const std::string& key, bool cacheWhenFound);

  static engine::Ref<Localization> instance_;
  // Read lazily by the getter, hence mutable.
  mutable Languages currentLanguage_ = Languages::English;
  mutable bool loadFromPrefs_ = true;
  // Key to position in Items. Positions are checked against the key on use, so a table
  // edited from outside never yields another key's texts.
  std::unordered_map<std::string, size_t> itemDic_;
};

// A component's subscription to the table's language-changed event. The call goes through
// a handle, so a component destroyed without being disabled is never called, and the
// subscription ends with Stop (OnDisable) or with the component.
class LanguageListener {
 public:
  LanguageListener() = default;
  LanguageListener(const LanguageListener&) = delete;
  LanguageListener& operator=(const LanguageListener&) = delete;
  ~LanguageListener() { Stop(); }

  // Calls owner->onChange() after every committed change, from now on (replacing an earlier
  // subscription). Nothing happens without a table.
  template <class T>
  void Listen(T* owner, void (T::*onChange)()) {
    Stop();
    Localization* table = Localization::Instance();
    if (!table) return;
    engine::Ref<T> self(owner);
    id_ = table->OnLanguageChanged.AddListener(
        [self, onChange] {
          if (T* o = self.get()) (o->*onChange)();
        },
        owner);
    table_ = table;
  }
  void Stop() {
    if (Localization* table = table_.get()) table->OnLanguageChanged.RemoveListener(id_);
    table_.reset();
  }

 private:
  engine::ListenerId id_;
  engine::Ref<Localization> table_;
};

}  // namespace hikaya
