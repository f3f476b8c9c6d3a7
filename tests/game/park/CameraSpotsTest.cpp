// The tripod spots round the shipped parks, checked in the loaded scene with the physics world's own
// queries (not the generator's): standing on the ground or a deck at eye height, nothing solid round
// the lens or over it, a free line to the riding area; a few per park and more for bigger ones. And the
// spots of a park file, the nearest spot to a point, and bad spots in a file.
#include "game/park/CameraSpots.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/park/ParkGenerator.h"
#include "game/park/ParkTestWorld.h"

#include <glm/geometric.hpp>

#include <array>
#include <iostream>
#include <map>

namespace kt::parktest {
namespace {

// Tests camera spots from three sides: the spots of loaded scenes, the spots a build makes from a
// description in JSON, and the choice of the nearest from a list written by hand. The scene test
// loads each park in an engine of its own and probes round each spot with rays and a sphere. Those
// probes share the mask made here, so the same layers count as solid in each check. The other two
// tests need no engine: parsing, building and the nearest search run on plain values.
LayerMask Solid() { return LayerMask::GetMask({"Skate", "Unskatable", "Crash", "GrindSpline"}); }

TEST(CameraSpots, EveryShippedParkHasAFewOpenSpotsWatchingItsRiddenArea) {
    // Outlives the engine of each pass, so parks can be compared with one another after the loop.
    std::map<std::string, size_t> counts;
    for (const char* scene : kShippedParks) {
        SCOPED_TRACE(scene);
        Engine engine(ContentOptions());
        Park* park = LoadPark(engine, scene);
        ASSERT_NE(park, nullptr);
        const std::vector<ParkCameraSpot> spots = CameraSpots::OfCurrentScene();
        counts[scene] = spots.size();
        EXPECT_GE(spots.size(), 2u);
        const ParkGeometry& g = park->geometry();
        for (size_t i = 0; i < spots.size(); ++i) {
            const ParkCameraSpot& spot = spots[i];
            SCOPED_TRACE(testing::Message() << "spot " << i << " (" << spot.position.x << ", "
                                            << spot.position.y << ", " << spot.position.z << ")");
            RaycastHit hit;
            // An assertion, because the next two checks read the hit and its collider.
            ASSERT_TRUE(Physics::Raycast(spot.position, {0, -1, 0}, hit, 5.0f, Solid()));
            EXPECT_NEAR(hit.distance, ParkGenerator::kSpotEyeHeight, 0.01f) << "eye height over the ground";
            EXPECT_EQ(hit.collider->gameObject().layer(), LayerMask::NameToLayer("Skate"));
            // Room for one collider is enough, since only a count of 0 passes. The mask includes
            // the ground, so the radius has to stay below the eye height.
            std::array<Collider*, 1> near{};
            EXPECT_EQ(Physics::OverlapSphereNonAlloc(spot.position, 0.45f, near, Solid()), 0)
                << "inside geometry";
            EXPECT_FALSE(Physics::Raycast(spot.position, {0, 1, 0}, hit, 100.0f, Solid()))
                << "under a surface";
            const glm::vec3 toLook = spot.lookAt - spot.position;
            // The ray stops 5 cm short of the look point, so a surface right at that point does
            // not count as hiding it.
            EXPECT_FALSE(Physics::Raycast(spot.position, toLook, hit, glm::length(toLook) - 0.05f, Solid()))
                << "hidden behind " << (hit.collider ? hit.collider->gameObject().name() : "?");
            // The look point is over the ridden area (the park's object stands at the origin).
            EXPECT_GE(spot.lookAt.x, g.riddenMin.x - 0.01f);
            EXPECT_LE(spot.lookAt.x, g.riddenMax.x + 0.01f);
            EXPECT_GE(spot.lookAt.z, g.riddenMin.z - 0.01f);
            EXPECT_LE(spot.lookAt.z, g.riddenMax.z + 0.01f);
            // Compares with the earlier spots only, which measures each pair once: spot 2 against
            // spots 0 and 1.
            for (size_t j = 0; j < i; ++j)
                EXPECT_GE(glm::length(spots[j].position - spot.position), ParkGenerator::kSpotSpacing);
        }
    }
    for (const auto& [scene, count] : counts)
        std::cout << scene << ": " << count << " camera spots\n";
    // Indexing the map adds a missing name with a count of 0, so these names must be spelled as in
    // kShippedParks.
    EXPECT_GT(counts["Park"], counts["halfpipe"]);
    EXPECT_GT(counts["BowlPark"], counts["bowl"]);
}

TEST(CameraSpots, AParkFilesOwnSpotsReplaceThePlacedOnesAndBadOnesAreNamed) {
    const auto parse = [](const std::string& spots) {
        auto source = JsonSource::Parse(
            R"({"pieces": [{"type": "quarterPipe", "radius": 3, "height": 2.6, "width": 8, "deck": 2}])" +
                spots + "}",
            "spots.json");
        EXPECT_TRUE(source.ok());
        return ParkDescription::Parse(source.value());
    };
    {
        auto park = parse(R"(, "cameraSpots": [{"position": [9, 1.6, 1], "lookAt": [0, 1, 1]}])");
        ASSERT_TRUE(park.ok()) << park.error().message;
        auto built = ParkGenerator::Build(park.value());
        ASSERT_TRUE(built.ok());
        // Exactly one: the file's list takes the place of the generated spots and is not added to
        // them.
        ASSERT_EQ(built.value().cameraSpots.size(), 1u);
        EXPECT_EQ(built.value().cameraSpots[0].position, glm::vec3(9, 1.6f, 1));
        EXPECT_EQ(built.value().cameraSpots[0].lookAt, glm::vec3(0, 1, 1));
        // Placed by the generator without them; a coarse build, only drawn, has none.
        auto placed = ParkGenerator::Build(parse("").value());
        EXPECT_EQ(placed.value().cameraSpots.size(), static_cast<size_t>(ParkGenerator::kSpotsAlone));
        // The description used here names a spot itself, so a coarse build leaves out even the
        // spots a file gives.
        EXPECT_TRUE(ParkGenerator::Build(park.value(), ParkDetail::Coarse()).value().cameraSpots.empty());
    }
    struct Case {
        const char *spots, *message;
    };
    // Each text is valid JSON, so the refusal comes from reading the description. Spots are
    // numbered from 0 in the messages.
    for (const Case& c : {
             Case{R"(, "cameraSpots": [{"position": [9, 1.6, 1]}])",
                  "spots.json:1: camera spot 0: missing field 'lookAt'"},
             Case{R"(, "cameraSpots": [{"position": [9, 1.6], "lookAt": [0, 1, 1]}])",
                  "spots.json:1: camera spot 0 field 'position': expected a list of 3 numbers, got a list of "
                  "2"},
             Case{R"(, "cameraSpots": [{"position": [9, 1.6, 1], "lookAt": [0, 1, 1e6]}])",
                  "spots.json:1: camera spot 0 field 'lookAt': a coordinate is beyond 10000 m"},
             Case{R"(, "cameraSpots": {"position": [9, 1.6, 1]})",
                  "spots.json:1: field 'cameraSpots': expected a list, got an object"},
         }) {
        SCOPED_TRACE(c.spots);
        auto park = parse(c.spots);
        ASSERT_FALSE(park.ok());
        EXPECT_EQ(park.error().message, c.message);
    }
}

TEST(CameraSpots, NearestIsTheSpotClosestToThePoint) {
    const std::vector<ParkCameraSpot> spots = {
        {{0, 1.6f, 0}, {1, 1, 0}}, {{10, 1.6f, 0}, {9, 1, 0}}, {{10, 5.6f, 10}, {9, 1, 9}}};
    struct Case {
        glm::vec3 point;
        int nearest;
    };
    // The point (6, 0, 0) is about 6.2 m from spot 0 and 4.3 m from spot 1, so spot 1 wins. The
    // last point is 5 m from both, and the tie goes to the earlier spot.
    for (const Case& c :
         {Case{{1, 0, 0}, 0}, Case{{6, 0, 0}, 1}, Case{{9, 4, 9}, 2}, Case{{5, 1.6f, 0}, 0}}) {
        SCOPED_TRACE(c.nearest);
        const auto found = CameraSpots::Nearest(spots, c.point);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->position, spots[static_cast<size_t>(c.nearest)].position);
    }
    // With no spots there is nothing to return, so callers must test the result before reading it.
    EXPECT_FALSE(CameraSpots::Nearest({}, {0, 0, 0}));
}

} // namespace
} // namespace kt::parktest
