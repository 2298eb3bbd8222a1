#pragma once
// Data files: scenes, templates and data assets as JSON (comments and trailing commas
// allowed). engine/reflect/README.md is the authors' guide; in short:
//
//   // Scenes/Main.json — a scene: its root objects
//   { "objects": [
//       { "name": "Canvas", "id": "canvas",                  // id: optional, unique per file
//         "active": true,                                    // default true
//         "components": [
//           { "kind": "RectTransform",                        // a Transform kind as a component
//             "fields": { "sizeDelta": [800, 600] } },        // sets (and for a subclass, replaces) the node
//           { "kind": "BookController", "id": "book",
//             "fields": {
//               "currentPage": 2,
//               "cover": { "asset": "Textures/Cover" },       // an asset by resource path
//               "panel": { "ref": "Canvas/Panel" },           // an object or component of this file, by path
//               "flipper": { "ref": "flip" },                 // ... or by id
//               "label": { "ref": "Canvas/Title", "component": "Text" },
//               "OnFlip": [ { "target": { "ref": "book" }, "method": "Refresh", "argument": 3 } ] } } ],
//         "children": [ { "name": "Panel" }, { "name": "Title", "components": [ ... ] } ] } ] }
//
//   // Templates/SFXPlayer.json — a template: one root object
//   { "object": { "name": "SFXPlayer", "components": [ ... ], "children": [ ... ] } }
//
//   // Books.json — a data asset: a kind and its fields
//   { "kind": "BooksCollection", "fields": { "books": [ { "bookName": "...", "pagesCount": 12 } ] } }
//
// Values by field type: bool, int and float as JSON numbers/booleans; string; an enum by
// its registered name; vec2/vec3/vec4 as arrays of 2/3/4 numbers; Color as [r, g, b] or
// [r, g, b, a] (0..1) or "#RRGGBB" / "#RRGGBBAA"; quat as [x, y, z, w]; references as null,
// {"ref": ...} or {"asset": ...}; lists as arrays; records as objects of their fields; UI
// events as arrays of listeners {target, method, optional argument}.
//
// Loading is all or nothing: the objects are built detached (inactive, out of every scene),
// linked, and only then attached. A malformed file, an unknown kind or field, a value of the
// wrong type, a duplicate id or a reference to nothing in the file gives one error naming
// the file, the object, the component and the field, and leaves nothing behind. A missing
// asset is not an error of the file: Resources warns about it and the field stays none.

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/reflect/type_desc.h"
#include "engine/reflect/value.h"

namespace engine {

class Object;
class SceneObject;
class Transform;

class DataFile {
 public:
  // Loading --------------------------------------------------------------------------------
  // Builds the objects of a scene or template file (text in, `sourceName` for messages) and
  // hangs them under `parent`, or makes them roots of the active scene when it is null.
  // Returns the roots in file order; on failure none are made and `error` says why
  // (nothing is logged: the caller logs once, with its own context).
  static std::vector<SceneObject*> LoadObjects(std::string_view json, std::string_view sourceName,
                                               Transform* parent, std::string* error);
  // The same from a file; `sourceName` defaults to the path.
  static std::vector<SceneObject*> LoadObjectsFile(const std::string& path, Transform* parent,
                                                   std::string* error, std::string_view sourceName = {});
  // A data asset: a free-standing object of the file's kind (which must not be a scene
  // object or component), named `name`; null on failure.
  static Object* LoadAsset(std::string_view json, std::string_view sourceName, const std::string& name,
                           std::string* error);
  // Applies a data asset's "fields" (or a component's) to an existing object: all of them,
  // or none when one is faulty.
  static bool ApplyFields(Object* object, const rapidjson::Value& fields, std::string_view sourceName,
                          std::string* error);

  // Writing --------------------------------------------------------------------------------
  // Scene form ({"objects": [...]}) of the given roots and their subtrees; template form
  // ({"object": {...}}) of one root; data-asset form of a free-standing object. Objects and
  // components marked HideFlags::DontSave are left out. References inside the written
  // objects get ids; references to cached assets are written by resource path; any other
  // reference is written as null with a warning.
  static std::string WriteScene(const std::vector<const SceneObject*>& roots);
  static std::string WriteTemplate(const SceneObject* root);
  static std::string WriteAsset(const Object* asset);

  // Data assets that read their own fields --------------------------------------------------
  // A kind whose file is a list of independent entries (a catalogue) may take each entry on
  // its own, so that one bad entry does not hide all the others. Its reader gets the asset,
  // the file's "fields" object (or null when there is none) and the source name; it logs
  // what it leaves out, and returns false (with `error`) only when the file as a whole
  // cannot be used. Register from the kind's source file, like its reflection.
  using AssetReader = std::function<bool(Object* asset, const rapidjson::Value* fields,
                                         std::string_view sourceName, std::string* error)>;
  static void SetAssetReader(const std::type_info& kind, AssetReader reader);
  // One value of a data asset (no references to objects of the file) with the usual rules
  // and messages.
  static bool ReadValue(const TypeDesc& type, const rapidjson::Value& json, Value& out, std::string* error);

  // Values ---------------------------------------------------------------------------------
  // The constant argument of a wired listener (text, as stored) as a value of `type`:
  // "true"/"false", numbers, plain text, enum names, or a JSON array for vectors and colours.
  static bool ValueFromText(const TypeDesc& type, const std::string& text, Value& out, std::string* error);
};

// Installs scene loading from "Scenes/<name>.json" in the resource folder and the resource
// cache's unloading into the running engine. Call after every Engine::Init (the executable
// and tests that load scenes do).
void InstallDataFileLoading();
// Why the last scene asked for could not be built from its file (the message that was
// logged), or empty when the last one loaded.
std::string LastSceneLoadError();

}  // namespace engine
