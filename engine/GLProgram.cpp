/*
 * Builds a GL program from two shader sources and sets its uniforms. link compiles both stages,
 * fixes the attribute locations and links, and stores the program name and uniform locations only
 * after all of that succeeded. For drawing, use has to come before the uniform setters, because
 * glUniform calls act on the program in use.
 */
#include "engine/GLProgram.h"

#include "engine/MatrixStack.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <vector>

namespace engine {

namespace {

GLuint compile(GLenum type, const std::string& source)
{
    GLuint shader = glCreateShader(type);
    if (!shader)
        return 0;
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zero byte is kept, so the message printed below is a terminated string even
    // when the driver reports no log.
    std::vector<char> log(std::size_t(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
    std::fprintf(stderr, "GLProgram: %s shader does not compile: %s\n",
                 type == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data());
    glDeleteShader(shader);
    return 0;
}

} // namespace

GLProgram* GLProgram::createWithSources(const std::string& vertexSource, const std::string& fragmentSource)
{
    auto* program = new GLProgram();
    return autoreleaseIf(program, program->link(vertexSource, fragmentSource));
}

GLProgram::~GLProgram()
{
    // The name is 0 after a failed link or after abandon, and then no GL call is made, which
    // matters once the context is gone.
    if (m_program)
        glDeleteProgram(m_program);
}

bool GLProgram::link(const std::string& vertexSource, const std::string& fragmentSource)
{
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    // The fragment source is not compiled when the vertex stage failed, so the vertex shader is
    // the only one that can need deleting below.
    GLuint fragment = vertex ? compile(GL_FRAGMENT_SHADER, fragmentSource) : 0;
    if (!vertex || !fragment) {
        if (vertex)
            glDeleteShader(vertex);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Fixed locations let every vertex layout work with every program.
    glBindAttribLocation(program, VERTEX_ATTRIB_POSITION, ATTRIBUTE_NAME_POSITION);
    glBindAttribLocation(program, VERTEX_ATTRIB_COLOR, ATTRIBUTE_NAME_COLOR);
    glBindAttribLocation(program, VERTEX_ATTRIB_TEX_COORDS, ATTRIBUTE_NAME_TEX_COORD);
    // Attribute bindings take effect only at link time, so they have to be made before this call.
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it together with the program, so this
    // suits both outcomes of the link.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(std::size_t(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
        std::fprintf(stderr, "GLProgram: program does not link: %s\n", log.data());
        glDeleteProgram(program);
        return false;
    }
    m_program = program;
    // Looked up once, as locations stay the same until a program is linked again. A uniform that
    // is not active gives -1, which setUniformsForBuiltins skips.
    m_mvpLocation = glGetUniformLocation(program, UNIFORM_NAME_MVP_MATRIX);
    m_samplerLocation = glGetUniformLocation(program, UNIFORM_NAME_SAMPLER);
    return true;
}

void GLProgram::use() const
{
    glUseProgram(m_program);
}

void GLProgram::setUniformsForBuiltins() const
{
    if (m_mvpLocation >= 0) {
        Mat4 mvp = MatrixStack::getInstance()->getMVP();
        // OpenGL ES 2 accepts only GL_FALSE for the transpose argument, so the matrix must already
        // be column-major.
        glUniformMatrix4fv(m_mvpLocation, 1, GL_FALSE, mvp.m);
    }
    if (m_samplerLocation >= 0)
        glUniform1i(m_samplerLocation, 0);
}

int GLProgram::getUniformLocation(const std::string& name) const
{
    return m_program ? glGetUniformLocation(m_program, name.c_str()) : -1;
}

void GLProgram::setUniformLocationWithMatrix4fv(int location, const float* matrices, unsigned int count) const
{
    if (location >= 0 && matrices && count > 0)
        glUniformMatrix4fv(location, GLsizei(count), GL_FALSE, matrices);
}

} // namespace engine
