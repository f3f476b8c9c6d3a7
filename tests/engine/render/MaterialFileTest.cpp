// Materials kept as data: the shipped ones load, malformed ones are refused with the file and entry
// named, and a mesh renderer in a scene takes one by name.
#include "TestEngine.h"

#include "engine/core/World.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace kt::test {
namespace {

TEST(MaterialFile, ShippedMaterialsLoadWithTheirShader) {
    EngineOptions options;
    options.inMemorySettings = true; // the real content folder
    Engine engine(options);
    for (const char* name : {"Concrete", "Metal", "Wood", "Grass", "Paint", "Skin", "Cloth", "Grip"}) {
        SCOPED_TRACE(name);
        auto material = LoadMaterial(name);
        ASSERT_TRUE(material) << material.error().message;
        EXPECT_EQ(material.value()->shader, "Lit");
        EXPECT_TRUE(material.value()->colors.count("_Color"));
        // Compares pointers, not contents: a second load by the same name must return the same
        // object. A change made through one user is therefore seen by the others.
        EXPECT_EQ(LoadMaterial(name).value(), material.value()); // shared, read once
    }
    EXPECT_GT(LoadMaterial("Metal").value()->GetFloat("_Metallic"), 0.5f);
}

// A content folder of its own, written for the test and removed after it.
class MaterialFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folders.
        // Tests within one process run in turn and can reuse the name, since TearDown removes the
        // folder.
        root_ = std::filesystem::temp_directory_path() / ("kt_materials_" + std::to_string(getpid()));
        std::filesystem::create_directories(root_ / "materials");
        std::filesystem::create_directories(root_ / "scenes");
        // A test must build its engine from these options after SetUp has filled them in. Being a
        // local of the test, the engine is gone before TearDown deletes the files.
        options_.contentDir = root_.string();
        options_.inMemorySettings = true;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    void Write(const std::string& relative, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // load that follows.
        std::ofstream(root_ / relative) << text;
    }

    std::filesystem::path root_;
    EngineOptions options_;
};

TEST_F(MaterialFolder, MalformedFilesAreRefusedNamingFileAndEntry) {
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    // Errors name the file from the content folder's own name onwards, without the temporary
    // directory above it, so only the last part of the path is used.
    const std::string folder = root_.filename().string() + "/materials/";
    // The line breaks in the texts are there for the numbers in the messages: "shader" sits on the
    // second line, hence ":2", and "floats" on the third, hence ":3".
    const Case cases[] = {
        {"UnknownShader", "{\n  \"shader\": \"Glass\"\n}",
         "UnknownShader.json:2: field 'shader': 'Glass' is not a member of MaterialShader (Lit, Unlit, "
         "Transparent, Additive)"},
        {"WrongFloat", "{\n  \"shader\": \"Lit\",\n  \"floats\": {\"_Glossiness\": \"high\"}\n}",
         "WrongFloat.json:3: field 'floats._Glossiness': expected a number, got a string"},
        {"WrongColour", "{\n  \"colors\": {\"_Color\": \"red\"}\n}",
         "WrongColour.json:2: field 'colors._Color'"},
        {"UnknownKey", "{\n  \"shader\": \"Lit\",\n  \"shininess\": 3\n}",
         "unknown field 'shininess' of MaterialFile"},
        {"Missing", nullptr, "Missing.json"},
    };
    Engine engine(options_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null text writes nothing, which makes Missing the case of a file that does not exist.
        // The others are written after the engine has started, so a material has to be read when
        // it is asked for.
        if (c.text) Write(std::string("materials/") + c.name + ".json", c.text);
        auto material = LoadMaterial(c.name);
        ASSERT_FALSE(material);
        // Looks for parts of the message, as some cases give only its beginning or its end. The
        // folder is looked for separately, so the missing file must be named with its path too.
        EXPECT_NE(material.error().message.find(c.message), std::string::npos) << material.error().message;
        EXPECT_NE(material.error().message.find(folder), std::string::npos) << material.error().message;
    }
}

TEST_F(MaterialFolder, BadValuesAreNamedWithTheirLineInTheSharedWords) {
    struct Case {
        const char* name;
        const char* text;
        const char* message; // after the folder
    };
    const std::string folder = root_.filename().string() + "/materials/";
    const Case cases[] = {
        {"List", "[]", "List.json:1: expected a MaterialFile record, got a list"},
        {"Queue", "{\n  \"renderQueue\": \"late\"\n}",
         "Queue.json:2: field 'renderQueue': expected a whole number, got a string"},
        {"BigQueue", "{\n  \"renderQueue\": 3000000000\n}",
         "BigQueue.json:2: field 'renderQueue': 3000000000 is outside -2147483648 to 2147483647"},
        {"Huge", "{\n  \"floats\": {\"_Glossiness\": 1e39}\n}",
         "Huge.json:2: field 'floats._Glossiness': 1e+39 is too large for a float"},
        {"Unknown", "{\n  \"shader\": \"Lit\",\n  \"shininess\": 3\n}",
         "Unknown.json:3: field 'shininess': unknown field 'shininess' of MaterialFile"},
        {"Broken", "{\n  \"shader\": \"Lit\"\n  \"floats\": {}\n}",
         "Broken.json:3: syntax error while parsing object - unexpected string literal; expected '}'"},
    };
    Engine engine(options_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(std::string("materials/") + c.name + ".json", c.text);
        auto material = LoadMaterial(c.name);
        ASSERT_FALSE(material);
        // The whole message is compared, so extra or changed words fail here, unlike in the test
        // above.
        EXPECT_EQ(material.error().message, folder + c.message);
    }
}

TEST_F(MaterialFolder, SceneMeshRenderersTakeAMaterialByName) {
    // The middle pair of #FF8000 is hex 80, which is 128, so green is expected as 128/255, about
    // 0.502.
    Write("materials/Chalk.json",
          R"({"shader": "Unlit", "colors": {"_Color": "#FF8000"}, "floats": {"_Glossiness": 0.1}})");
    Write("scenes/yard.json", R"({"objects": [{"name": "Ledge", "components": [
        {"type": "MeshRenderer", "fields": {"material": "Chalk", "castShadows": false}}]}]})");
    // Nothing.json is never written, so this scene itself is well formed and fails only on the
    // material it names.
    Write("scenes/broken.json", R"({"objects": [{"name": "Ledge", "components": [
        {"type": "MeshRenderer", "fields": {"material": "Nothing"}}]}]})");
    Engine engine(options_);
    // The scene's objects must exist as soon as this returns, since the renderer is looked up
    // without running a frame.
    ASSERT_TRUE(engine.scenes().LoadNow("yard"));
    auto* renderer = engine.world().FindObjectOfType<MeshRenderer>();
    // Asserted because the checks below go through both pointers.
    ASSERT_TRUE(renderer && renderer->material);
    EXPECT_EQ(renderer->material->shader, "Unlit");
    EXPECT_FLOAT_EQ(renderer->material->GetColor("_Color").g, 128.0f / 255.0f);
    EXPECT_FALSE(renderer->castShadows);

    const Status broken = engine.scenes().LoadNow("broken");
    ASSERT_FALSE(broken);
    // The error must carry both ends of the problem: the scene field that holds the name and the
    // material file it led to.
    EXPECT_NE(broken.error().message.find("field 'material'"), std::string::npos) << broken.error().message;
    EXPECT_NE(broken.error().message.find("Nothing.json"), std::string::npos) << broken.error().message;
}

} // namespace
} // namespace kt::test
