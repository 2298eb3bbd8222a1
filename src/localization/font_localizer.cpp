/*
 * Picks the font a text should use in a language by moving it to the other half of a font pair.
 * The static lookups supply the language and the localizer's current font; the member lookup
 * searches the pairs and falls back to the current font when nothing fits.
 */
#include "src/localization/font_localizer.h"

#include "engine/reflect/registry.h"
#include "engine/reflect/resources.h"
#include "src/localization/localization.h"
#include "src/localization/ui_text_localizer.h"

namespace hikaya {

HIKAYA_REFLECT_RECORD(FontClassify) {
  kind.field("name", &FontClassify::name).field("fonts", &FontClassify::fonts);
}

HIKAYA_REFLECT(FontLocalizer, engine::Object) { kind.field("fonts", &FontLocalizer::fonts); }

engine::Ref<FontLocalizer> FontLocalizer::instance_;

namespace {

// The same face: one object, or two loads of one file (a scene's font asset and a font
// found by name are different objects for the same file).
bool SameFont(const engine::Font* a, const engine::Font* b) {
  if (a == b) return true;
  return a && b && !a->path().empty() && a->path() == b->path();
}

}  // namespace

FontLocalizer* FontLocalizer::Instance() {
  if (!instance_) instance_ = engine::Resources::Load<FontLocalizer>(DATA_NAME());
  return instance_.get();
}

engine::Font* FontLocalizer::GetLocalizedFont(const UITextLocalizer* localizer) {
  Localization* table = Localization::Instance();
  return GetLocalizedFont(table ? table->CurrentLanguage() : Languages::English, localizer);
}

engine::Font* FontLocalizer::GetLocalizedFont(Languages language, const UITextLocalizer* localizer) {
  engine::Font* current = localizer ? localizer->currentFont() : nullptr;
  FontLocalizer* pairs = Instance();
  return pairs ? pairs->LocalizedFont(language, current) : current;
}

engine::Font* FontLocalizer::LocalizedFont(Languages language, engine::Font* current) const {
  // Must come before the search: SameFont treats two nulls as equal, so a pair with an empty
  // source slot would otherwise match.
  if (!current) return nullptr;
  const size_t target = language == Languages::Arabic ? 1 : 0;
  const size_t other = 1 - target;
  for (const FontClassify& pair : fonts) {
    if (pair.fonts.size() < 2) continue;
    engine::Font* to = pair.fonts[target].get();
    // For Arabic, target is 1 and slot 0 is compared. A font found only in target slots matches
    // nothing and comes back unchanged.
    if (to && SameFont(pair.fonts[other].get(), current)) return to;
  }
  return current;
}

}  // namespace hikaya
