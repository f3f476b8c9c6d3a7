// Shared set-up for engine tests: an engine reading the test content (tests/data) with settings in
// memory, and a component that records the hooks it receives.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"

#include <string>
#include <vector>

namespace kt::test {

inline EngineOptions Options() {
    EngineOptions options;
    options.contentDir = KICKTURN_TEST_DATA;
    options.inMemorySettings = true;
    return options;
}

// Every hook call, as "name:Hook", in the order they happened.
inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

inline std::vector<std::string> CallsOf(const std::string& name) {
    std::vector<std::string> out;
    for (const auto& c : Calls())
        if (c.rfind(name + ":", 0) == 0) out.push_back(c.substr(name.size() + 1));
    return out;
}

class Recorder : public Component {
public:
    explicit Recorder(std::string name = "?") : label(std::move(name)) {}
    std::string label;
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void Update() override { Record("Update"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }

private:
    void Record(const char* hook) { Calls().push_back(label + ":" + hook); }
};

// A recorder on a new object named `label`.
inline Recorder* MakeRecorder(const std::string& label, GameObject* parent = nullptr);

} // namespace kt::test

#include "engine/core/Transform.h"

namespace kt::test {
inline Recorder* MakeRecorder(const std::string& label, GameObject* parent) {
    GameObject* object = GameObject::Create(label);
    if (parent) object->transform().SetParent(&parent->transform());
    return object->AddComponent<Recorder>(label);
}
} // namespace kt::test
