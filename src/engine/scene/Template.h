// Templates: object hierarchies kept in data (content/templates/NAME.json) and instantiated at run time.
//
// A template file has the form of a scene file with exactly one root object. Instantiation builds the
// whole hierarchy, sets every field, resolves the references inside it, and runs Awake and OnEnable of
// its components before it returns.
#pragma once

#include "engine/core/Result.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>

namespace kt {

class GameObject;
class Transform;

// A template named in data ("rider"); a field of this type is checked when its scene loads.
struct TemplateRef {
    std::string name;
    bool IsEmpty() const { return name.empty(); }
};

// Instantiates a template with its root at a world position and rotation, optionally under a parent.
// Returns nullptr (and logs the error) when the template does not load.
GameObject* Instantiate(const TemplateRef& templ, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const TemplateRef& templ, Transform* parent = nullptr);
Result<GameObject*> TryInstantiate(const TemplateRef& templ, const glm::vec3& position,
                                   const glm::quat& rotation, Transform* parent = nullptr);

} // namespace kt
