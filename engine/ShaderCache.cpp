/*
 * Compiles three built-in pairs of GLSL sources and hands the programs out by string key from one
 * lazily created instance. loadDefaultPrograms() builds each pair and stores it through
 * addProgram(), which takes a reference that a replacement or the destructor gives back.
 * getProgram() adds no reference, so a caller that keeps the pointer beyond the entry's life must
 * retain it.
 */
#include "engine/ShaderCache.h"

#include "engine/GLProgram.h"

namespace engine {

namespace {

ShaderCache* s_instance = nullptr;

const char* const VERTEX_POSITION_TEXTURE_COLOR = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 CC_MVPMatrix;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Multiplies channel by channel: a white vertex colour leaves the texel as it is, and a vertex
// alpha of 0.5 halves the texel's alpha. The varyings must match the vertex shader in name and
// type, or the program does not link.
const char* const FRAGMENT_POSITION_TEXTURE_COLOR = R"(
precision mediump float;
uniform sampler2D CC_Texture0;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = v_color * texture2D(CC_Texture0, v_texCoord);
}
)";

const char* const VERTEX_POSITION_COLOR = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 CC_MVPMatrix;
varying lowp vec4 v_color;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_color = a_color;
}
)";

const char* const FRAGMENT_POSITION_COLOR = R"(
precision mediump float;
varying lowp vec4 v_color;
void main()
{
    gl_FragColor = v_color;
}
)";

const char* const VERTEX_POSITION_TEXTURE = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 CC_MVPMatrix;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// There is no colour input in this pair, so vertex colours have no effect on the result.
const char* const FRAGMENT_POSITION_TEXTURE = R"(
precision mediump float;
uniform sampler2D CC_Texture0;
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(CC_Texture0, v_texCoord);
}
)";

} // namespace

ShaderCache* ShaderCache::getInstance()
{
    // A new instance starts empty; lookups give null until loadDefaultPrograms() or addProgram()
    // has filled it.
    if (!s_instance)
        s_instance = new ShaderCache();
    return s_instance;
}

void ShaderCache::destroyInstance(bool contextLost)
{
    if (!s_instance)
        return;
    // Has to happen before the delete, whose destructor releases the programs: names from a lost
    // context may already belong to other objects in a new one.
    if (contextLost) {
        for (auto& entry : s_instance->m_programs)
            entry.second->abandon();
    }
    delete s_instance;
    s_instance = nullptr;
}

ShaderCache::~ShaderCache()
{
    for (auto& entry : m_programs)
        entry.second->release();
}

bool ShaderCache::loadDefaultPrograms()
{
    struct Builtin
    {
        const char* key;
        const char* vertex;
        const char* fragment;
    };
    const Builtin builtins[] = {
        {SHADER_POSITION_TEXTURE_COLOR, VERTEX_POSITION_TEXTURE_COLOR, FRAGMENT_POSITION_TEXTURE_COLOR},
        {SHADER_POSITION_COLOR, VERTEX_POSITION_COLOR, FRAGMENT_POSITION_COLOR},
        {SHADER_POSITION_TEXTURE, VERTEX_POSITION_TEXTURE, FRAGMENT_POSITION_TEXTURE},
    };
    for (const Builtin& builtin : builtins) {
        GLProgram* program = GLProgram::createWithSources(builtin.vertex, builtin.fragment);
        // Stops at the first failure; programs added before it stay in the cache.
        if (!program)
            return false;
        addProgram(program, builtin.key);
    }
    return true;
}

GLProgram* ShaderCache::getProgram(const std::string& key) const
{
    auto it = m_programs.find(key);
    return it == m_programs.end() ? nullptr : it->second;
}

void ShaderCache::addProgram(GLProgram* program, const std::string& key)
{
    if (!program)
        return;
    // Retained before the old entry is released, so adding the same program again under its key
    // cannot drop its last reference.
    program->retain();
    auto it = m_programs.find(key);
    if (it != m_programs.end()) {
        it->second->release();
        it->second = program;
    } else {
        m_programs.emplace(key, program);
    }
}

} // namespace engine
