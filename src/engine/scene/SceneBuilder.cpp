/*
 * Builds live objects from a parsed scene or template file, all or nothing. Build suspends
 * awakening, then a Builder walks the JSON depth first: it creates each object, applies its
 * properties, then its components or overrides, then its children. References between objects wait
 * in the file's reader until the whole file is built, and then resolve by path or id. A template
 * instance is built as a file of its own, with its own scope, before the outer file changes it. On
 * a problem, the objects made so far are destroyed; on success the caller passes the result to
 * Awaken.
 */
#include "engine/scene/SceneBuilder.h"

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Layers.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

namespace kt {

namespace {

// Template instances inside templates inside ...: a bound on honest nesting. A template that contains
// itself is caught by name before this.
constexpr size_t kMaxTemplateDepth = 8;

// The two key sets differ on purpose: an instance takes its components from the template and
// changes them through "overrides", so "components" on an instance, or "overrides" on a plain
// object, is refused as an unknown key.
const std::unordered_set<std::string> kObjectKeys = {"name",  "id",         "active",   "tag",
                                                     "layer", "position",   "rotation", "euler",
                                                     "scale", "components", "children"};
const std::unordered_set<std::string> kInstanceKeys = {"template", "name",  "id",        "active",
                                                       "tag",      "layer", "position",  "rotation",
                                                       "euler",    "scale", "overrides", "children"};

// The objects of one file, against which its references resolve.
struct FileScope {
    // Each template instance gets a fresh scope, so two instances of a template with the id "door"
    // do not clash, and an outer file cannot reach that id with "#door". The source is held by
    // reference and must outlive the scope.
    explicit FileScope(const JsonSource& s) : source(s), reader(s) {}
    const JsonSource& source;
    FieldReader reader;
    std::vector<GameObject*> roots;
    std::map<std::string, GameObject*> ids;
    // Each component field is set once per file. A second write (two overrides of one field) would
    // also free list elements that references still waiting for their target point into.
    std::set<std::pair<const Component*, std::string>> fieldsSet;
};

// One Builder serves a whole build, nested templates included. BuildFile, BuildEntry and
// BuildInstance call each other recursively; `built` and `building_` span all of them, while ids,
// roots and pending references belong to the FileScope passed along. A method that returns false
// or null has first put the problem into that scope's reader.
class Builder {
public:
    // `templateName`: the template the file itself is, when instantiating one.
    Builder(const SceneBuilder::TemplateSource& templates, const std::string& templateName)
        : templates_(templates) {
        // Seeds the chain with the file itself, so that a template "lamp" holding an instance of
        // "lamp" stops at the first level with "contains itself (lamp > lamp)".
        if (!templateName.empty()) building_.push_back(templateName);
    }

    // Builds a whole file under `parent`; false when the file's reader holds a problem.
    bool BuildFile(FileScope& scope, Transform* parent) {
        const Json& root = scope.source.root();
        FieldReader& r = scope.reader;
        r.SetSubject("");
        r.SetPointer("");
        if (!root.is_object()) return r.Expected("an object {\"objects\": [...]}", root);
        for (const auto& [key, value] : root.items())
            if (key != "objects") {
                FieldReader::Scope s(r, key, "");
                return r.Fail("unknown key '" + key + "' (a scene file has \"objects\")");
            }
        if (!root.contains("objects") || !root["objects"].is_array())
            return r.Fail("expected \"objects\": [...]");
        const Json& objects = root["objects"];
        for (size_t i = 0; i < objects.size(); ++i) {
            r.SetPointer("/objects/" + std::to_string(i));
            GameObject* object = BuildEntry(scope, objects[i], parent);
            // Nothing is undone here: the objects made so far are listed in `built`, and
            // SceneBuilder::Build discards them.
            if (!object) return false;
            scope.roots.push_back(object);
        }
        // References wait until here because a field may name an object that stands later in the
        // file. A template's own references therefore resolve before the outer entry renames its
        // root or applies overrides; references inside those overrides wait in the outer file's
        // reader.
        return Resolve(scope);
    }

    // `all` holds the objects in creation order, a parent before its children, across all nested
    // templates. `roots` holds just those created without a parent, so it stays empty when the
    // build was given one.
    BuiltObjects built;

private:
    // Builds one object or template instance with everything below it. The object is created only
    // after the name and keys have been checked, and children come last, so they attach to a
    // finished parent. Only BuildFile adds to scope.roots; an object nested under "children" is
    // reached through its top-level ancestor or its id.
    GameObject* BuildEntry(FileScope& scope, const Json& entry, Transform* parent) {
        FieldReader& r = scope.reader;
        r.SetSubject("");
        if (!entry.is_object()) {
            r.Expected("an object", entry);
            return nullptr;
        }
        // The name is read ahead of the key check so that messages about the rest of the entry can
        // name the object. Until an unnamed instance is built, its messages say 'GameObject'.
        std::string name = "GameObject";
        if (entry.contains("name")) {
            FieldReader::Scope s(r, "name", "");
            if (!ReadString(entry["name"], name, r)) return nullptr;
        }
        const std::string subject = "object '" + name + "'";
        r.SetSubject(subject);

        const bool isInstance = entry.contains("template");
        const auto& allowed = isInstance ? kInstanceKeys : kObjectKeys;
        for (const auto& [key, value] : entry.items())
            if (!allowed.count(key)) {
                FieldReader::Scope s(r, key, "");
                r.Fail("unknown key '" + key + "'");
                return nullptr;
            }

        GameObject* object = isInstance ? BuildInstance(scope, entry, parent) : CreateObject(name, parent);
        if (!object) return nullptr;
        // For an instance this replaces the name of the template's root. The template's own paths
        // have already resolved under the old name; paths in the outer file must use the new one.
        if (entry.contains("name")) object->SetName(name);
        // An instance without a name keeps its template's.
        r.SetSubject("object '" + object->name() + "'");
        // For an instance these values replace those the template set, they are not added to them:
        // a template at x = 5 with "position" x = 2 ends at 2. Properties the entry leaves out
        // keep the template's value.
        if (!ApplyObjectProperties(scope, entry, *object)) return nullptr;

        if (!isInstance && entry.contains("components")) {
            FieldReader::Scope s(r, "components", "");
            if (!BuildComponents(scope, entry["components"], *object)) return nullptr;
        }
        // Overrides run before the entry's own children are built, so an "object" path can reach
        // only objects that came from the template.
        if (isInstance && entry.contains("overrides")) {
            FieldReader::Scope s(r, "overrides", "");
            if (!ApplyOverrides(scope, entry["overrides"], *object)) return nullptr;
        }
        if (entry.contains("children")) {
            const Json& children = entry["children"];
            FieldReader::Scope s(r, "children", "");
            if (!children.is_array()) {
                r.Expected("a list of objects", children);
                return nullptr;
            }
            for (size_t i = 0; i < children.size(); ++i) {
                FieldReader::Scope c(r, std::to_string(i), "");
                if (!BuildEntry(scope, children[i], &object->transform())) return nullptr;
            }
        }
        return object;
    }

    // The object is recorded as soon as it exists, before any later step can fail, so that a
    // failed build can find and destroy it.
    GameObject* CreateObject(const std::string& name, Transform* parent) {
        GameObject* object = EngineContext::Current().world().CreateObject(name);
        built.all.push_back(object);
        if (parent)
            object->transform().SetParent(parent, false);
        else
            built.roots.push_back(object);
        return object;
    }

    // Builds the named template under `parent` and returns its single top-level object. The
    // pointer stays on "template" throughout, so problems raised here name that value in the outer
    // file.
    GameObject* BuildInstance(FileScope& scope, const Json& entry, Transform* parent) {
        FieldReader& r = scope.reader;
        FieldReader::Scope s(r, "template", "");
        std::string templateName;
        if (!ReadString(entry["template"], templateName, r)) return nullptr;
        // A template reached again while it is being built would recurse without end.
        if (std::find(building_.begin(), building_.end(), templateName) != building_.end()) {
            std::string chain;
            for (const std::string& name : building_)
                chain += name + " > ";
            r.Fail("template '" + templateName + "' contains itself (" + chain + templateName + ")");
            return nullptr;
        }
        // building_ counts the templates now open, including the file itself when it is one. Eight
        // may be open at once; opening a ninth is refused.
        if (building_.size() >= kMaxTemplateDepth) {
            r.Fail("templates nest more than " + std::to_string(kMaxTemplateDepth) + " deep at '" +
                   templateName + "'");
            return nullptr;
        }
        auto source = templates_(templateName);
        if (!source) {
            r.Fail("template '" + templateName + "' does not load: " + source.error().message);
            return nullptr;
        }
        // The shape is checked before building because an instance stands for one object: the
        // entry's name, position and overrides all need a single root to apply to. It also
        // guarantees that inner.roots has an element once BuildFile succeeds.
        const Json& root = source.value()->root();
        if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array() ||
            root["objects"].size() != 1) {
            r.Fail("template '" + templateName + "' must have exactly one top-level object");
            return nullptr;
        }
        // `inner` refers to the JSON that `source` gives access to, so `source` has to stay in
        // scope until the build of this template is over.
        FileScope inner(*source.value());
        building_.push_back(templateName);
        const bool ok = BuildFile(inner, parent);
        // Popped on success and failure alike. The list holds only templates still being built, so
        // two instances of one template side by side are not taken for a cycle.
        building_.pop_back();
        if (!ok) {
            // The message was made by the template's own reader, about a place in the template, so
            // it goes through FailComplete, as do the messages in Resolve that already carry their
            // place.
            r.FailComplete(inner.reader.error().value_or("template '" + templateName + "' does not build"));
            return nullptr;
        }
        return inner.roots.front();
    }

    // Applies the keys that plain objects and instances share. An absent key leaves the object as
    // it was, which for an instance means as the template made it. Properties set before a failing
    // one stay set, since the whole build is discarded anyway.
    bool ApplyObjectProperties(FileScope& scope, const Json& entry, GameObject& object) {
        FieldReader& r = scope.reader;
        if (entry.contains("id")) {
            FieldReader::Scope s(r, "id", "");
            std::string id;
            if (!ReadString(entry["id"], id, r)) return false;
            // emplace keeps the first entry and returns false for a repeated id. Uniqueness holds
            // within one file; on an instance, the id names the instance's root in the outer file.
            if (!scope.ids.emplace(id, &object).second) return r.Fail("the id '" + id + "' is used twice");
        }
        if (entry.contains("tag")) {
            FieldReader::Scope s(r, "tag", "");
            std::string tag;
            if (!ReadString(entry["tag"], tag, r)) return false;
            object.SetTag(tag);
        }
        if (entry.contains("layer")) {
            FieldReader::Scope s(r, "layer", "");
            const Json& layer = entry["layer"];
            // A string is looked up among the project's layer names, where -1 means unknown;
            // anything else must read as an integer from 0 to 31.
            if (layer.is_string()) {
                const int index = EngineContext::Current().layers().NameToLayer(layer.get<std::string>());
                if (index < 0) return r.Fail("unknown layer '" + layer.get<std::string>() + "'");
                object.SetLayer(index);
            } else {
                int64_t index = 0;
                if (!ReadInteger(layer, index, 0, Layers::kCount - 1, r)) return false;
                object.SetLayer(static_cast<int>(index));
            }
        }
        Transform& t = object.transform();
        if (entry.contains("position")) {
            FieldReader::Scope s(r, "position", "");
            glm::vec3 p;
            if (!ReadValue(entry["position"], p, r)) return false;
            t.SetLocalPosition(p);
        }
        // Both keys set the same local rotation, so with both present "euler", applied second,
        // would silently win.
        if (entry.contains("rotation") && entry.contains("euler"))
            return r.Fail("give \"rotation\" or \"euler\", not both");
        if (entry.contains("rotation")) {
            FieldReader::Scope s(r, "rotation", "");
            glm::quat q;
            if (!ReadQuat(entry["rotation"], q, r)) return false;
            t.SetLocalRotation(q);
        }
        if (entry.contains("euler")) {
            FieldReader::Scope s(r, "euler", "");
            glm::vec3 e;
            if (!ReadValue(entry["euler"], e, r)) return false;
            t.SetLocalRotation(Euler(e.x, e.y, e.z));
        }
        if (entry.contains("scale")) {
            FieldReader::Scope s(r, "scale", "");
            glm::vec3 scale;
            if (!ReadValue(entry["scale"], scale, r)) return false;
            t.SetLocalScale(scale);
        }
        if (entry.contains("active")) {
            FieldReader::Scope s(r, "active", "");
            bool active = true;
            if (!ReadBool(entry["active"], active, r)) return false;
            object.SetActive(active);
        }
        return true;
    }

    // Adds the listed components in order, reading the fields of each before adding the next. A
    // field that refers to another object or component is only queued, so it may point to one that
    // is added later.
    bool BuildComponents(FileScope& scope, const Json& list, GameObject& object) {
        FieldReader& r = scope.reader;
        if (!list.is_array()) return r.Expected("a list of components", list);
        const std::string objectSubject = "object '" + object.name() + "'";
        for (size_t i = 0; i < list.size(); ++i) {
            FieldReader::Scope s(r, std::to_string(i), "");
            // ReadFields leaves the subject on the last field it read, so each entry has to start
            // again from the object's.
            r.SetSubject(objectSubject);
            const Json& entry = list[i];
            if (!entry.is_object())
                return r.Expected("a component {\"type\": ..., \"fields\": {...}}", entry);
            if (!entry.contains("type") || !entry["type"].is_string())
                return r.Fail("a component needs a \"type\"");
            const std::string typeName = entry["type"].get<std::string>();
            r.SetSubject(objectSubject + " component '" + typeName + "'");
            for (const auto& [key, value] : entry.items())
                if (key != "type" && key != "enabled" && key != "fields") {
                    FieldReader::Scope k(r, key, "");
                    return r.Fail("unknown key '" + key + "' (a component has type, enabled, fields)");
                }
            const TypeInfo* type = TypeRegistry::Global().Find(typeName);
            // `add` is filled in at registration only for component types that can be
            // default-constructed. A registered abstract base has none and is refused here like an
            // unknown name, though an override may still use it to find a derived component.
            if (!type || !type->isComponent || !type->add) {
                FieldReader::Scope k(r, "type", "");
                return r.Fail("unknown component type");
            }
            if (typeName == "Transform") {
                FieldReader::Scope k(r, "type", "");
                return r.Fail(
                    "every object has its transform; set \"position\", \"rotation\" and \"scale\" instead");
            }
            // Build has suspended awakening at this point, so the component's enabled state and
            // fields can be read in after it is added.
            Component* component = type->add(object);
            if (entry.contains("enabled")) {
                FieldReader::Scope k(r, "enabled", "");
                bool enabled = true;
                if (!ReadBool(entry["enabled"], enabled, r)) return false;
                component->SetEnabled(enabled);
            }
            if (entry.contains("fields")) {
                FieldReader::Scope k(r, "fields", "");
                if (!ReadFields(scope, entry["fields"], *component, objectSubject)) return false;
            }
        }
        return true;
    }

    // Sets fields for both BuildComponents and ApplyOverrides. The component's type must be
    // registered, as typeInfo() is dereferenced unchecked. Messages use the component's actual
    // type, so an override that named a base type still reports the derived one.
    bool ReadFields(FileScope& scope, const Json& fields, Component& component,
                    const std::string& objectSubject) {
        FieldReader& r = scope.reader;
        const TypeInfo& type = *component.typeInfo();
        const std::string componentSubject = objectSubject + " component '" + type.name + "'";
        if (!fields.is_object()) {
            r.SetSubject(componentSubject);
            return r.Expected("an object of fields", fields);
        }
        for (const auto& [key, value] : fields.items()) {
            FieldReader::Scope s(r, key, "");
            r.SetSubject(componentSubject + " field '" + key + "'");
            const TypeInfo* owner = nullptr;
            // The field may be inherited, so FindField also gives the type that declares it. The
            // field's accessor casts its void* straight to that type, hence owner->fromComponent
            // below: a pointer to the derived type or to Component could have a different address.
            const FieldInfo* field = type.FindField(key, &owner);
            if (!field) return r.Fail("unknown field");
            // The set belongs to the file's scope, so an override in the outer file may replace a
            // value the template set, while two overrides of that field in one file may not.
            if (!scope.fieldsSet.emplace(&component, key).second) return r.Fail("set twice in this file");
            if (!field->read(owner->fromComponent(&component), value, r)) return false;
        }
        return true;
    }

    // Changes fields of components that the template has already built. Each entry picks an
    // object, then a component on it, and ReadFields does the rest; no component is added here.
    bool ApplyOverrides(FileScope& scope, const Json& list, GameObject& root) {
        FieldReader& r = scope.reader;
        const std::string rootSubject = "object '" + root.name() + "'";
        if (!list.is_array()) return r.Expected("a list of overrides", list);
        for (size_t i = 0; i < list.size(); ++i) {
            FieldReader::Scope s(r, std::to_string(i), "");
            r.SetSubject(rootSubject);
            const Json& entry = list[i];
            if (!entry.is_object() || !entry.contains("component") || !entry["component"].is_string())
                return r.Fail("an override needs {\"object\": path, \"component\": type, \"fields\": {...}}");
            for (const auto& [key, value] : entry.items())
                if (key != "object" && key != "component" && key != "fields") {
                    FieldReader::Scope k(r, key, "");
                    return r.Fail("unknown key '" + key + "' (an override has object, component, fields)");
                }
            // Without "object", or with an empty path, the override applies to the instance's
            // root.
            GameObject* target = &root;
            if (entry.contains("object")) {
                FieldReader::Scope k(r, "object", "");
                std::string path;
                if (!ReadString(entry["object"], path, r)) return false;
                if (!path.empty()) target = root.FindChild(path);
                if (!target) return r.Fail("the template has no object '" + path + "'");
            }
            const std::string typeName = entry["component"].get<std::string>();
            const TypeInfo* type = TypeRegistry::Global().Find(typeName);
            Component* component = nullptr;
            // Takes the first component, in the object's order, whose type is the named one or
            // derives from it. When several match, the later ones cannot be reached by this name.
            if (type)
                for (const auto& c : target->components())
                    if (c->typeInfo() && c->typeInfo()->IsA(*type)) {
                        component = c.get();
                        break;
                    }
            if (!component) {
                FieldReader::Scope k(r, "component", "");
                return r.Fail("object '" + target->name() + "' has no component '" + typeName + "'");
            }
            if (entry.contains("fields")) {
                FieldReader::Scope k(r, "fields", "");
                if (!ReadFields(scope, entry["fields"], *component, "object '" + target->name() + "'"))
                    return false;
            }
        }
        return true;
    }

    // Finds an object of this file, or null. "#door" looks up the id "door", at any depth.
    // Otherwise the first segment must be a top-level name: "Car/Body/Door" has its slash at 3, so
    // it looks for a root "Car" and asks it for "Body/Door". Top-level names may repeat; a root
    // without the child is passed over for the next one of that name.
    GameObject* FindByPath(const FileScope& scope, const std::string& path) const {
        if (!path.empty() && path.front() == '#') {
            const auto it = scope.ids.find(path.substr(1));
            return it == scope.ids.end() ? nullptr : it->second;
        }
        const size_t slash = path.find('/');
        const std::string rootName = path.substr(0, slash);
        for (GameObject* root : scope.roots) {
            if (root->name() != rootName) continue;
            if (slash == std::string::npos) return root;
            if (GameObject* found = root->FindChild(std::string_view(path).substr(slash + 1))) return found;
        }
        return nullptr;
    }

    // Fills in the references queued while fields were read, stopping at the first that fails.
    // Those assigned earlier stay assigned, which does no harm as Build then discards the objects.
    bool Resolve(FileScope& scope) {
        FieldReader& r = scope.reader;
        for (PendingReference& ref : r.pending()) {
            GameObject* object = FindByPath(scope, ref.path);
            if (!object)
                return r.FailComplete(ref.where + ": no object '" + ref.path + "' in " + scope.source.name());
            // `pick` gets from the object what the field asks for, and gives null when the object
            // lacks it; `wanted` names it for the message.
            Object* target = ref.pick(*object);
            if (!target)
                return r.FailComplete(ref.where + ": object '" + ref.path + "' has no " + ref.wanted);
            // The optional check runs before the assignment, so a refused target is never stored
            // in the field. An empty string means no problem.
            if (ref.check)
                if (std::string problem = ref.check(target); !problem.empty())
                    return r.FailComplete(ref.where + ": " + problem);
            ref.assign(target);
        }
        r.pending().clear();
        return true;
    }

    // Held by reference, so the callback must outlive the Builder; Build keeps its Builder as a
    // local for that reason's sake.
    const SceneBuilder::TemplateSource& templates_;
    std::vector<std::string> building_; // the templates being built, outermost first
};

// The list is created on first use, so AddBuildCheck also works when it is called during static
// initialisation, whatever order the source files are initialised in.
std::vector<std::pair<std::type_index, SceneBuilder::BuildCheck>>& BuildChecks() {
    static std::vector<std::pair<std::type_index, SceneBuilder::BuildCheck>> checks;
    return checks;
}

// Runs the registered checks over the new components and returns the first failure. A check
// matches the exact dynamic type: one registered for a base class does not run on a derived
// component. Several checks for one type run in the order they were added.
Status RunBuildChecks(const BuiltObjects& built) {
    if (BuildChecks().empty()) return Success();
    for (GameObject* object : built.all)
        for (const auto& component : object->components())
            for (const auto& [type, check] : BuildChecks())
                if (std::type_index(typeid(*component)) == type)
                    if (Status s = check(*component); !s) return s;
    return Success();
}

} // namespace

// Returns the built objects, not yet validated or awakened, or an error after destroying them.
// `templateName` is given when the source is itself a template, for the cycle check. The source
// and callback are needed only during the call.
Result<BuiltObjects> SceneBuilder::Build(const JsonSource& source, const TemplateSource& templates,
                                         Transform* parent, const std::string& templateName) {
    World& world = EngineContext::Current().world();
    world.SuspendAwake();
    Builder builder(templates, templateName);
    FileScope scope(source);
    const bool ok = builder.BuildFile(scope, parent);
    // Checks run only after a full build, when references are filled in. A failed build counts as
    // checked successfully, so that below a bad `checked` means that a check failed and its error
    // is the one to return.
    const Status checked = ok ? RunBuildChecks(builder.built) : Success();
    // Resumed before either outcome is handled, so that a failed build does not leave awakening
    // suspended.
    world.ResumeAwake();
    if (!ok || !checked) {
        Discard(builder.built);
        if (!checked) return checked.error();
        return LoadError{scope.reader.error().value_or(source.name() + ": does not build")};
    }
    return builder.built;
}

// Checks add up: a second one for the same type runs after the first and does not replace it.
void SceneBuilder::AddBuildCheck(std::type_index type, BuildCheck check) {
    BuildChecks().emplace_back(type, std::move(check));
}

// Call once Build has succeeded. OnValidate runs on all the objects before the first is awakened,
// so no component wakes beside one that has not been validated.
void SceneBuilder::Awaken(const BuiltObjects& built) {
    for (GameObject* object : built.all)
        for (size_t i = 0; i < object->components().size(); ++i)
            object->components()[i]->OnValidate();
    EngineContext::Current().world().Awaken(built.all);
}

// Destroys the objects of a build through their topmost members, leaving those below to go with
// them. With Car built under an existing Garage and Wheel under Car, the members are Car and
// Wheel: Garage is not among them, so Car is a top, while Wheel is skipped because its parent is a
// member.
void SceneBuilder::Discard(const BuiltObjects& built) {
    std::unordered_set<const GameObject*> members(built.all.begin(), built.all.end());
    std::vector<GameObject*> tops;
    for (GameObject* object : built.all) {
        const Transform* parent = object->transform().parent();
        if (!parent || !members.count(&parent->gameObject())) tops.push_back(object);
    }
    EngineContext::Current().world().DestroyNow(tops);
}

} // namespace kt
