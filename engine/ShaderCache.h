// Shader programs by key, with the built-in ones loaded when the GL backend
// starts: position-texture-colour (sprites, labels), position-colour (colour
// layers, lines) and position-texture (meshes that bring their own vertices,
// such as the balls). The cache retains its programs. Needs a current GL
// context; main thread only.
#pragma once

#include <map>
#include <string>

namespace engine {

class GLProgram;

class ShaderCache
{
public:
    static constexpr const char* SHADER_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
    static constexpr const char* SHADER_POSITION_COLOR = "ShaderPositionColor";
    static constexpr const char* SHADER_POSITION_TEXTURE = "ShaderPositionTexture";

    static ShaderCache* getInstance();
    // Releases every program and deletes the instance. With `contextLost`
    // the GL names are forgotten rather than deleted.
    static void destroyInstance(bool contextLost = false);

    // Compiles the built-in programs; false when one fails.
    bool loadDefaultPrograms();
    // Null when there is no program under `key`.
    GLProgram* getProgram(const std::string& key) const;
    // Retains `program` (may replace one).
    void addProgram(GLProgram* program, const std::string& key);

private:
    ShaderCache() = default;
    ~ShaderCache();

    std::map<std::string, GLProgram*> m_programs;
};

} // namespace engine
