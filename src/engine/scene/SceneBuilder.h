// Builds objects from a scene or template file.
//
// File format (scenes and templates alike; a template has exactly one top-level object):
//     {"objects": [
//         {"name": "Rider", "id": "rider", "active": true, "tag": "Player", "layer": "Default",
//          "position": [0, 1, 0], "euler": [0, 90, 0] | "rotation": [x, y, z, w], "scale": [1, 1, 1],
//          "components": [{"type": "Spinner", "enabled": true, "fields": {"degreesPerSecond": 90}}],
//          "children": [ ... ]},
//         {"template": "rider", "name": "Rider 2", "position": [4, 1, 0],
//          "overrides": [{"object": "Board/FrontAxle", "component": "Spinner", "fields": {...}}],
//          "children": [ ... ]}
//     ]}
// Poses are local to the parent. References in fields are paths from the file's own top-level
// objects ("Rider/Board") or ids ("#rider"); references inside a template resolve within the
// template, and a scene's references may reach into its template instances by path. A file sets each
// field of a component once: two overrides of the same field are refused. A template may not contain
// itself, directly or through others.
//
// Building happens with Awake suspended: every object is created, every field set and every reference
// resolved first; on any problem everything built is removed again and the first problem returned.
// The caller then awakens the objects (OnValidate, then Awake and OnEnable in hierarchy order) or
// discards them. A component type whose Awake reads a file of its own (a park) registers a build check,
// so that a bad file fails the build here, rolled back and reported, instead of leaving an empty object.
#pragma once

#include "engine/core/Result.h"
#include "engine/scene/JsonSource.h"

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

namespace kt {

class Component;
class GameObject;
class Transform;

struct BuiltObjects {
    std::vector<GameObject*> roots; // the file's top-level objects
    std::vector<GameObject*> all;   // every object, in hierarchy order
};

class SceneBuilder {
public:
    // Builds, leaving Awake for `Awaken`. Templates named in the file are fetched through `templates`;
    // `templateName` is the template the file itself is, if any, so that it may not contain itself.
    using TemplateSource = std::function<Result<const JsonSource*>(const std::string& name)>;
    static Result<BuiltObjects> Build(const JsonSource& source, const TemplateSource& templates,
                                      Transform* parent = nullptr, const std::string& templateName = {});

    // OnValidate of every component, then Awake and OnEnable in hierarchy order.
    static void Awaken(const BuiltObjects& built);
    static void Discard(const BuiltObjects& built);

    // Runs on every component of exactly `type` once its file has built and before anything awakes
    // (fields set, references resolved); an error fails the build. Registered before main.
    using BuildCheck = std::function<Status(Component&)>;
    static void AddBuildCheck(std::type_index type, BuildCheck check);
};

} // namespace kt
