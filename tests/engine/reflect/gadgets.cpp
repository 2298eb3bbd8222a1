/*
 * Registers the test kinds with the reflection registry, so that their members can be reached by
 * name. Each block pairs a text name with a member pointer, and a derived kind names its base and
 * lists just what it adds. The order of the field calls shows in the results, because the tests
 * compare field lists in that order.
 */
#include "tests/engine/reflect/gadgets.h"

namespace reflect_test {

int Gadget::level_ = 0;

HIKAYA_REFLECT_ENUM(Mood, {"Calm", Mood::Calm}, {"Happy", Mood::Happy});

HIKAYA_REFLECT_RECORD(Sheet) {
  kind.field("count", &Sheet::count)
      .field("tint", &Sheet::tint)
      .field("widths", &Sheet::widths)
      .field("owner", &Sheet::owner);
}

// Left out on purpose are pokes, total, scaled and countAtAwake, which tests read directly. The
// calls markers and nonPublic apply to the property named just before them: Doubled gets the
// markers, Secret becomes non-public.
HIKAYA_REFLECT(Gadget, engine::Behaviour) {
  kind.field("flag", &Gadget::flag)
      .field("count", &Gadget::count)
      .field("speed", &Gadget::speed)
      .field("label", &Gadget::label)
      .field("mood", &Gadget::mood)
      .field("v2", &Gadget::v2)
      .field("v3", &Gadget::v3)
      .field("v4", &Gadget::v4)
      .field("color", &Gadget::color)
      .field("turn", &Gadget::turn)
      .field("target", &Gadget::target)
      .field("node", &Gadget::node)
      .field("peer", &Gadget::peer)
      .field("any", &Gadget::any)
      .field("numbers", &Gadget::numbers)
      .field("peers", &Gadget::peers)
      .field("sheet", &Gadget::sheet)
      .field("sheets", &Gadget::sheets)
      .field("onPoke", &Gadget::onPoke)
      .field("onCount", &Gadget::onCount)
      .field("secret", &Gadget::secret_, false)
      .staticField("level", &Gadget::level_)
      .property("Doubled", &Gadget::Doubled)
      .markers({"ReadOnly", "Tooltip"})
      .property("Level", &Gadget::Level, &Gadget::SetLevel)
      .property("Secret", &Gadget::secret)
      .nonPublic()
      .method("Poke", &Gadget::Poke)
      .method("Add", &Gadget::Add)
      .method("Scale", &Gadget::Scale)
      .method("Rename", &Gadget::Rename);
}

HIKAYA_REFLECT(FancyGadget, Gadget) { kind.field("extra", &FancyGadget::extra); }

HIKAYA_REFLECT(Wrecker, engine::Behaviour) { kind.field("victim", &Wrecker::victim); }

// Its mark is not registered, so a field-by-field copy would lose it; Clone carries it over.
HIKAYA_REFLECT(Stamp, engine::Object) { kind.copiedBy(&Stamp::Clone); }

HIKAYA_REFLECT(Palette, engine::Object) {
  kind.field("colors", &Palette::colors)
      .field("title", &Palette::title)
      .field("fallback", &Palette::fallback);
}

}  // namespace reflect_test
