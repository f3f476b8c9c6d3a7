/*
 * Holds the GLSL text of the renderer's programs and turns such text into linked GL programs. A
 * build has two halves: Start hands both stages and the link to the driver without asking for a
 * result, and Finish asks for the link status, gathers the log on failure and lets go of the
 * shader objects. BuildProgram runs the halves back to back for one source, while BuildPrograms
 * starts every source before it finishes the first. The texts carry no version line, so a header
 * such as the one from GlslHeader has to go in front, then the source's defines, then the stage
 * itself.
 */
#include "engine/render/gl/GlShaders.h"

#include <span>

#include <algorithm>
#include <vector>

namespace kt::gl {

namespace {

// Meshes. The vertex stage is kept to the two matrix products a triangle needs: llvmpipe shades
// vertices on one thread and fragments on all of them, so per-pixel work is the cheaper place for
// anything else (fog distance, the shadow look-up).
const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
#ifdef LIT
layout(location = 1) in vec3 a_normal;
#endif
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_viewProjection;
#ifdef LIT
uniform mat3 u_normalMatrix;
out vec3 v_normal;
#endif
out vec3 v_world;
out vec4 v_color;
out vec2 v_uv;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
#ifdef LIT
    v_normal = u_normalMatrix * a_normal;
#endif
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = u_viewProjection * world;
}
)";

// Fog is linear in distance: with a start of 20 and an end of 120, u_fog.y is 0.01 and a point 70
// away is half fogged. Additive surfaces fade to black instead, since black adds nothing. In the
// lit variant back faces flip their normal, so both sides of a sheet are shaded. The highlight's
// exponent runs from 4 at gloss 0 to 1024 at gloss 1, and its strength is also scaled by gloss, so
// a matte surface has none. The factor min(sun * 4, 1) removes the highlight in shadow and fades
// it in near grazing light. Points outside the shadow map count as sunlit.
const char* kMeshFragment = R"(
in vec3 v_world;
in vec4 v_color;
in vec2 v_uv;
out vec4 o_color;
uniform vec4 u_color;
uniform sampler2D u_mainTex;
uniform vec3 u_cameraPosition;
uniform vec4 u_fog;      // start, 1 / (end - start), on (0 or 1), 1: fade to black (additive)
uniform vec3 u_fogColor;
uniform float u_opaque;  // 1: write alpha 1 (opaque passes keep the picture opaque)
#ifdef LIT
in vec3 v_normal;
uniform vec3 u_toSun;    // unit, towards the sun
uniform vec3 u_sunColor; // colour x intensity; black without a sun
uniform vec3 u_ambient;
uniform vec2 u_surface;  // glossiness, metallic
uniform highp sampler2DShadow u_shadowMap;
uniform mat4 u_shadowMatrix;  // world to shadow-map texture coordinates and depth
uniform vec4 u_shadowParams;  // on (0 or 1), normal offset (metres), one map texel (0..1), depth bias

float SunVisibility(vec3 n, float ndotl) {
    if (u_shadowParams.x < 0.5) return 1.0;
    // Pushing the point out along its normal (more so on slopes) keeps surfaces off their own shadow.
    vec3 p = v_world + n * (u_shadowParams.y * (2.0 - ndotl));
    vec3 s = (u_shadowMatrix * vec4(p, 1.0)).xyz;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    // Four bilinear comparisons on a rotated grid (each a quarter and three quarters of a texel off the
    // point along the two axes): an edge filtered over about three texels, whatever its direction.
    // One look-up (a 2x2 edge) left a staircase of whole texels where an edge's shadow falls obliquely
    // across a ramp; four on a square half a texel apart still showed fine regular teeth, because
    // they see every step at the same phase. The penumbra, ~10 cm at the 40 m shadow distance, keeps
    // the rider's shadow readable.
    float z = s.z - u_shadowParams.w;
    vec2 a = vec2(0.25, 0.75) * u_shadowParams.z;
    vec2 b = vec2(0.75, -0.25) * u_shadowParams.z;
    return 0.25 * (texture(u_shadowMap, vec3(s.xy + a, z)) + texture(u_shadowMap, vec3(s.xy + b, z)) +
                   texture(u_shadowMap, vec3(s.xy - a, z)) + texture(u_shadowMap, vec3(s.xy - b, z)));
}
#endif

void main() {
    vec4 albedo = v_color * u_color * texture(u_mainTex, v_uv);
    vec3 rgb = albedo.rgb;
#ifdef LIT
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    float ndotl = dot(n, u_toSun);
    float sun = 0.0;
    if (ndotl > 0.0) sun = ndotl * SunVisibility(n, ndotl);
    float gloss = clamp(u_surface.x, 0.0, 1.0), metal = clamp(u_surface.y, 0.0, 1.0);
    vec3 toEye = normalize(u_cameraPosition - v_world);
    vec3 halfway = normalize(toEye + u_toSun);
    float power = exp2(2.0 + 8.0 * gloss);
    float highlight = pow(max(dot(n, halfway), 0.0), power) * gloss * (0.25 + 0.75 * gloss) * step(0.0, ndotl);
    vec3 highlightColor = mix(vec3(1.0), albedo.rgb, metal);
    rgb = albedo.rgb * (1.0 - 0.5 * metal) * (u_ambient + u_sunColor * sun) +
          highlightColor * u_sunColor * highlight * min(sun * 4.0, 1.0);
#endif
    float f = clamp((distance(v_world, u_cameraPosition) - u_fog.x) * u_fog.y, 0.0, 1.0) * u_fog.z;
    rgb = mix(rgb, u_fog.w > 0.5 ? vec3(0.0) : u_fogColor, f);
    o_color = vec4(rgb, u_opaque > 0.5 ? 1.0 : albedo.a);
}
)";

// Reads only the position at location 0, so meshes can be drawn with the same vertex layout as in
// the colour passes.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_viewProjection;
void main() { gl_Position = u_viewProjection * (u_model * vec4(a_position, 1.0)); }
)";

// Writes no colour, as only the depth from rasterisation matters. The stage still exists because
// GLSL ES programs need a fragment shader to link.
const char* kShadowFragment = R"(
void main() {}
)";

// One triangle that covers the viewport, at the far plane: only pixels nothing else covered shade.
const char* kSkyVertex = R"(
out vec2 v_ndc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The square root makes the sky leave the horizon colour quickly: at dir.y 0.25 it is already
// halfway to the top colour. Below the horizon the ground colour is complete at dir.y = -1/6. The
// disc's limits are cosines, fully bright within about 1.3 degrees of the sun's direction and gone
// by about 1.7, so u_toSun has to be of unit length. The two powers add a tight and a wide glow
// around it.
const char* kSkyFragment = R"(
in vec2 v_ndc;
out vec4 o_color;
uniform mat4 u_inverseViewProjection; // of the camera's rotation only: clip space to view directions
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_toSun;
uniform vec3 u_sunColor; // black without a sun
void main() {
    vec4 p = u_inverseViewProjection * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(p.xyz / p.w);
    vec3 c = dir.y >= 0.0 ? mix(u_horizon, u_top, sqrt(dir.y)) : mix(u_horizon, u_ground, clamp(-dir.y * 6.0, 0.0, 1.0));
    float s = max(dot(dir, u_toSun), 0.0) * step(-0.02, dir.y); // no sun below the ground
    float disc = smoothstep(0.99955, 0.99975, s);
    float glow = 0.55 * pow(s, 180.0) + 0.2 * pow(s, 10.0);
    o_color = vec4(c + u_sunColor * (2.0 * disc + glow), 1.0);
}
)";

// Billboards: corners are 2-D offsets in the view plane (rotation and size already applied), so the
// same vertices serve every camera.
const char* kBillboardVertex = R"(
layout(location = 0) in vec3 a_center;
layout(location = 1) in vec2 a_offset;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
uniform mat4 u_viewProjection;
uniform vec3 u_cameraRight;
uniform vec3 u_cameraUp;
out vec3 v_world;
out vec4 v_color;
out vec2 v_uv;
void main() {
    vec3 world = a_center + u_cameraRight * a_offset.x + u_cameraUp * a_offset.y;
    v_world = world;
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = u_viewProjection * vec4(world, 1.0);
}
)";

// Without a texture the alpha falls smoothly from the centre of the quad to zero at a distance of
// 0.5 in texture coordinates, so the corners stay empty; halfway out, at 0.25, it is one half. Fog
// changes the colour but not the alpha, and the output is not premultiplied, unlike that of the
// interface shader.
const char* kBillboardFragment = R"(
in vec3 v_world;
in vec4 v_color;
in vec2 v_uv;
out vec4 o_color;
uniform sampler2D u_texture;
uniform float u_textured; // 0: a soft round dot
uniform vec3 u_cameraPosition;
uniform vec4 u_fog;
uniform vec3 u_fogColor;
void main() {
    vec4 c = v_color;
    if (u_textured > 0.5) {
        c *= texture(u_texture, v_uv);
    } else {
        float a = clamp(1.0 - 2.0 * length(v_uv - vec2(0.5)), 0.0, 1.0);
        c.a *= a * a * (3.0 - 2.0 * a);
    }
    float f = clamp((distance(v_world, u_cameraPosition) - u_fog.x) * u_fog.y, 0.0, 1.0) * u_fog.z;
    c.rgb = mix(c.rgb, u_fog.w > 0.5 ? vec3(0.0) : u_fogColor, f);
    o_color = c;
}
)";

// Interface quads. Per-quad values ride on every vertex (flat), so any run of quads on one texture
// and one clip rectangle is a single draw. The fragment stage evaluates the element at shifted
// places for the effects; the quad's geometry was grown by a margin so that smear, halo and glitch
// may reach outside the element. Output is premultiplied, which lets the glow add light.
const char* kUiVertex = R"(
layout(location = 0) in vec2 a_position; // pixels, top-left origin
layout(location = 1) in vec2 a_local;    // element coordinates: 0..1 inside, y up
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_uvRect;   // u0, v0 (top-left), u1, v1 (bottom-right)
layout(location = 4) in vec4 a_fill;     // method, amount, origin, clockwise
layout(location = 5) in vec4 a_effects;  // smear length, glow, glitch jump, halo radius (pixels but y)
layout(location = 6) in vec2 a_size;     // element width and height, pixels
uniform vec2 u_screen;
out vec2 v_local;
flat out vec4 v_color;
flat out vec4 v_uvRect;
flat out vec4 v_fill;
flat out vec4 v_effects;
flat out vec2 v_size;
void main() {
    v_local = a_local;
    v_color = a_color;
    v_uvRect = a_uvRect;
    v_fill = a_fill;
    v_effects = a_effects;
    v_size = max(a_size, vec2(1.0));
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// Effects nest: main calls Smeared, which averages 17 calls of Glitched, each taking one Element
// sample or three when the channels split. A smeared and glitched pixel thus costs 51 texture
// reads at most, plus 16 for a halo. The halo samples Element directly, so it follows the
// undistorted outline; its divisor 12 is the sum of its weights, 8 * (1 + 0.5). Element uses
// textureLod because implicit derivatives are undefined after the early returns. A clockwise
// radial fill of 0.25 from origin 0 covers the lower left quarter.
const char* kUiFragment = R"(
in vec2 v_local;
flat in vec4 v_color;
flat in vec4 v_uvRect;
flat in vec4 v_fill;
flat in vec4 v_effects;
flat in vec2 v_size;
out vec4 o_color;
uniform sampler2D u_texture;
uniform float u_time;
const float TAU = 6.28318530718;

bool Filled(vec2 l) {
    int method = int(v_fill.x + 0.5);
    float amount = v_fill.y;
    int origin = int(v_fill.z + 0.5);
    if (method == 0 || amount >= 1.0) return true;
    if (amount <= 0.0) return false;
    if (method == 1) return origin == 0 ? l.x < amount : l.x > 1.0 - amount;
    if (method == 2) return origin == 0 ? l.y < amount : l.y > 1.0 - amount;
    // Radial: the sweep starts at the origin's side (bottom, right, top, left) and turns clockwise
    // or counter-clockwise as seen on the screen.
    vec2 d = l - vec2(0.5);
    float start = origin == 0 ? -0.25 * TAU : (origin == 1 ? 0.0 : (origin == 2 ? 0.25 * TAU : 0.5 * TAU));
    float a = atan(d.y, d.x);
    float sweep = mod(v_fill.w > 0.5 ? start - a : a - start, TAU);
    return sweep < amount * TAU;
}

vec4 Element(vec2 l) {
    if (l.x < 0.0 || l.x > 1.0 || l.y < 0.0 || l.y > 1.0 || !Filled(l)) return vec4(0.0);
    vec2 uv = vec2(mix(v_uvRect.x, v_uvRect.z, l.x), mix(v_uvRect.w, v_uvRect.y, l.y));
    vec4 c = textureLod(u_texture, uv, 0.0) * v_color;
    return vec4(c.rgb * c.a, c.a);
}

float Hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

// Horizontal slices jump sideways, a few at a time, and the colour channels drift apart.
vec4 Glitched(vec2 l) {
    float g = v_effects.z;
    if (g <= 0.0) return Element(l);
    float sliceHeight = max(3.0, v_size.y / 9.0);
    float slice = floor(l.y * v_size.y / sliceHeight);
    float tick = floor(u_time * 15.0);
    float jump = Hash(vec2(slice, tick)) > 0.55 ? (Hash(vec2(tick, slice + 17.0)) - 0.5) * 2.0 * g : 0.0;
    vec2 p = l + vec2(jump / v_size.x, 0.0);
    vec2 split = vec2(0.25 * g / v_size.x, 0.0);
    vec4 r = Element(p + split), c = Element(p), b = Element(p - split);
    return vec4(r.r, c.g, b.b, max(c.a, max(r.a, b.a)));
}

// Sampled along the smear, the middle weighted most.
vec4 Smeared(vec2 l) {
    float d = v_effects.x;
    if (d <= 0.0) return Glitched(l);
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int i = 0; i < 17; ++i) {
        float f = float(i) / 16.0 - 0.5;
        float w = 1.0 - abs(f);
        sum += w * Glitched(l + vec2(f * d / v_size.x, 0.0));
        weights += w;
    }
    return sum / weights;
}

// Glow: light added over the element in proportion to the glow, and a halo around its outline.
void main() {
    vec4 c = Smeared(v_local);
    float glow = v_effects.y;
    if (glow > 0.0) {
        float radius = v_effects.w;
        float halo = 0.0;
        for (int i = 0; i < 8; ++i) {
            float a = float(i) * TAU / 8.0;
            vec2 o = vec2(cos(a), sin(a)) * radius / v_size;
            halo += Element(v_local + 0.5 * o).a + 0.5 * Element(v_local + o).a;
        }
        halo = halo / 12.0 * (1.0 - c.a);
        vec3 tint = mix(v_color.rgb, vec3(1.0), 0.5);
        c.rgb += c.a * 0.3 * glow * tint + 0.35 * glow * halo * tint;
        c.a = min(1.0, c.a + 0.15 * glow * halo);
    }
    o_color = c;
}
)";

// The driver's log of a shader or a program.
template <class GetIv, class GetLog> std::string LogOf(GLuint object, GetIv getIv, GetLog getLog) {
    // The length GL reports includes the closing zero and is 0 when there is no log. The buffer
    // therefore has at least one zeroed character, and the result is a valid, possibly empty
    // string. Both functions passed in must suit the kind of object, shader or program.
    GLint length = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(std::max(length, 1)), '\0');
    getLog(object, length, nullptr, log.data());
    return log.data();
}

// Returns the shader's name even if compilation fails; the status is left for Finish, because
// reading it here could make the caller wait for the compiler.
GLuint StartShader(GLenum stage, const std::string& text) {
    GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    // GL copies the text during this call, so the string may be a temporary. The null length array
    // means the source is read up to its terminating zero.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// A program whose shaders and link were handed to the driver; nothing has been asked back yet.
struct Started {
    // Whoever holds this owns all three names until Finish takes them; dropping one without Finish
    // leaks the GL objects.
    GLuint vertex = 0, fragment = 0, program = 0;
};

// The order of the pieces matters: the version line must precede all other code, and the defines
// must come before the #ifdef lines they control.
Started Start(const ShaderSource& source, const std::string& header) {
    const std::string prefix = header + source.defines;
    Started s;
    s.vertex = StartShader(GL_VERTEX_SHADER, prefix + source.vertex);
    s.fragment = StartShader(GL_FRAGMENT_SHADER, prefix + source.fragment);
    s.program = glCreateProgram();
    glAttachShader(s.program, s.vertex);
    glAttachShader(s.program, s.fragment);
    // Linking is allowed before the compile results are known. If a stage failed to compile, the
    // link fails too, so the link status alone tells Finish whether all three steps worked.
    glLinkProgram(s.program);
    return s;
}

// Waits for the driver: the program, or 0 with `error` naming the shader, the stage and the log.
GLuint Finish(const ShaderSource& source, Started s, std::string& error) {
    GLint linked = GL_FALSE;
    // This query is where the caller may block until the driver has compiled and linked.
    glGetProgramiv(s.program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        GLint compiled = GL_FALSE;
        // Looks for the culprit in stage order and stops at the first, so when both stages are
        // broken only the vertex log is reported.
        for (const auto& [shader, stage] :
             {std::pair{s.vertex, "vertex"}, std::pair{s.fragment, "fragment"}}) {
            glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
            if (compiled != GL_TRUE) {
                error = std::string("shader '") + source.name + "' (" + stage +
                        " stage) does not compile: " + LogOf(shader, glGetShaderiv, glGetShaderInfoLog);
                break;
            }
        }
        // Still true only if both stages compiled, which leaves the link itself as the cause, for
        // example an input of the fragment stage that the vertex stage does not write with the
        // same type.
        if (compiled == GL_TRUE)
            error = std::string("shader '") + source.name +
                    "' does not link: " + LogOf(s.program, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(s.program);
        s.program = 0;
    }
    // Runs on success and failure alike. Shaders attached to a live program are only marked here
    // and disappear with it; after a failure the program has already been deleted, so they are
    // freed at once.
    glDeleteShader(s.vertex);
    glDeleteShader(s.fragment);
    return s.program;
}

} // namespace

// The define switches on the normal, the sun, the highlight and the shadow look-up. The extern
// declarations in the header give these constants external linkage; without them a const at
// namespace scope would be private to this file.
const ShaderSource kLitShader{"Lit", "#define LIT 1\n", kMeshVertex, kMeshFragment};
// The same texts without the define: uniforms such as u_toSun and u_shadowMap do not exist in this
// program, and looking them up gives location -1.
const ShaderSource kUnlitShader{"Unlit", "", kMeshVertex, kMeshFragment};
const ShaderSource kShadowShader{"Shadow", "", kShadowVertex, kShadowFragment};
const ShaderSource kSkyShader{"Sky", "", kSkyVertex, kSkyFragment};
const ShaderSource kBillboardShader{"Billboard", "", kBillboardVertex, kBillboardFragment};
const ShaderSource kUiShader{"UI", "", kUiVertex, kUiFragment};

// GLSL ES fragment shaders have no default precision for floats or for sampler2DShadow, so the
// mesh shaders would not compile there without these lines. The closing newline keeps the defines
// that follow off the last directive or statement.
std::string GlslHeader(bool gles) {
    if (!gles) return "#version 330 core\n";
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n"
           "precision mediump sampler2D;\n";
}

// Writes `error` only on failure; after a success it keeps whatever it held before.
GLuint BuildProgram(const ShaderSource& source, const std::string& header, std::string& error) {
    return Finish(source, Start(source, header), error);
}

// Both spans should have the same length: results are stored by the index of their source, and the
// cleanup after a failure walks the whole of `programs`.
bool BuildPrograms(std::span<const ShaderSource* const> sources, const std::string& header,
                   std::span<GLuint> programs, std::string& error) {
    // Every program is handed to the driver before any is asked back: a driver that compiles on
    // threads of its own (GL_KHR_parallel_shader_compile) works on all of them at once.
    if (epoxy_has_gl_extension("GL_KHR_parallel_shader_compile")) glMaxShaderCompilerThreadsKHR(0xFFFFFFFFu);
    std::vector<Started> started;
    for (const ShaderSource* source : sources)
        started.push_back(Start(*source, header));
    bool ok = true;
    // Goes on after a failure, because Finish is also what releases the shaders of each started
    // program.
    for (size_t i = 0; i < sources.size(); ++i) {
        std::string why;
        programs[i] = Finish(*sources[i], started[i], why);
        if (!programs[i] && ok) error = why; // the first failure is the one reported
        ok = ok && programs[i];
    }
    // All or nothing: if the second of three sources fails, the names might be 5, 0 and 9, and
    // then 5 and 9 are deleted and all three entries end as 0. A caller never has to clean up a
    // partial set.
    if (!ok)
        for (GLuint& program : programs) {
            if (program) glDeleteProgram(program);
            program = 0;
        }
    return ok;
}

} // namespace kt::gl
