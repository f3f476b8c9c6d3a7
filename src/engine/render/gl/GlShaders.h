// The GLSL programs of the GL back end and how they are built for the current context.
//
// Every source is written once in the common subset of GLSL 3.30 core and GLSL ES 3.00; `GlslHeader`
// puts the right `#version` line (and, for ES, default precisions) in front, and a shader's
// `defines` select its variant ("Lit" and "Unlit" share one source). Built once when the back end is
// made, all handed to the driver before any is asked back (a driver with compiler threads of its own
// builds them side by side); a source that does not compile on the driver is an error naming the shader.
// Attribute locations are fixed in the sources, so one vertex layout serves every mesh program:
//   0 position (vec3), 1 normal (vec3), 2 colour (vec4), 3 texture coordinate (vec2).
// Also used by the rendering benchmark, whose bare loop draws with exactly these programs.
#pragma once

#include <epoxy/gl.h>

#include <span>
#include <string>

namespace kt::gl {

struct ShaderSource {
    const char* name; // for messages: "Lit", "Shadow", ...
    const char* defines;
    const char* vertex;
    const char* fragment;
};

extern const ShaderSource kLitShader;       // meshes: sun, ambient, highlight, shadow, fog
extern const ShaderSource kUnlitShader;     // meshes: colour only, fog (also Transparent and Additive)
extern const ShaderSource kShadowShader;    // depth only, from the sun
extern const ShaderSource kSkyShader;       // full-screen gradient and sun disc behind everything
extern const ShaderSource kBillboardShader; // camera-facing quads
extern const ShaderSource kUiShader;        // interface quads with fill, smear, glow and glitch

// "#version 330 core" for desktop GL, "#version 300 es" and precisions for GLES.
std::string GlslHeader(bool gles);

// Compiles and links one program; 0 with `error` naming the shader, the stage and the driver's log.
GLuint BuildProgram(const ShaderSource& source, const std::string& header, std::string& error);
// Several at once, into `programs` (as many as `sources`); on a failure none is kept, all are 0, and
// `error` names the first that failed.
bool BuildPrograms(std::span<const ShaderSource* const> sources, const std::string& header,
                   std::span<GLuint> programs, std::string& error);

} // namespace kt::gl
