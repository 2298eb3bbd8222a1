#include "src/books/languages.h"

#include "engine/reflect/registry.h"

namespace hikaya {

// Data files (the catalogue, scenes) name languages by these words.
HIKAYA_REFLECT_ENUM(Languages, {"English", Languages::English}, {"Arabic", Languages::Arabic});

}  // namespace hikaya
