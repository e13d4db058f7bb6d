// A linked OpenGL ES 2 shader program with the engine's attribute and
// uniform conventions: attributes "a_position" (0), "a_color" (1) and
// "a_texCoord" (2); uniforms "CC_MVPMatrix" (projection x model-view) and
// "CC_Texture0" (texture unit 0). Needs a current GL context; main thread only.
#pragma once

#include "engine/Mat4.h"
#include "engine/Ref.h"

#include <string>

namespace engine {

class GLProgram : public Ref
{
public:
    enum VertexAttrib
    {
        VERTEX_ATTRIB_POSITION = 0,
        VERTEX_ATTRIB_COLOR = 1,
        VERTEX_ATTRIB_TEX_COORDS = 2
    };

    static constexpr const char* ATTRIBUTE_NAME_POSITION = "a_position";
    static constexpr const char* ATTRIBUTE_NAME_COLOR = "a_color";
    static constexpr const char* ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
    static constexpr const char* UNIFORM_NAME_MVP_MATRIX = "CC_MVPMatrix";
    static constexpr const char* UNIFORM_NAME_SAMPLER = "CC_Texture0";

    // Compiles and links GLSL ES 1.00 sources; null (the compiler's log
    // printed) when either fails. Autoreleased.
    static GLProgram* createWithSources(const std::string& vertexSource, const std::string& fragmentSource);

    // Makes this the current program.
    void use() const;
    // Sets "CC_MVPMatrix" from the matrix stack and "CC_Texture0" to unit 0.
    // The program must be in use.
    void setUniformsForBuiltins() const;
    // -1 when the program has no such active uniform.
    int getUniformLocation(const std::string& name) const;
    // Column-major matrices, `count` of them. The program must be in use.
    void setUniformLocationWithMatrix4fv(int location, const float* matrices, unsigned int count) const;
    void setUniformLocationWithMatrix4(int location, const Mat4& matrix) const
    {
        setUniformLocationWithMatrix4fv(location, matrix.m, 1);
    }

    // The GL program name; 0 once the context is gone.
    unsigned int getProgram() const { return m_program; }
    // Forgets the GL name without deleting it (the context that owned it is gone).
    void abandon() { m_program = 0; }

private:
    GLProgram() = default;
    ~GLProgram() override;

    bool link(const std::string& vertexSource, const std::string& fragmentSource);

    unsigned int m_program = 0;
    int m_mvpLocation = -1;
    int m_samplerLocation = -1;
};

} // namespace engine
