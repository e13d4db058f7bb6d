// Textures by full path. The cache holds one reference to each texture it
// returns; a texture stays valid while it is cached or retained by a user.
// Main thread only.
#pragma once

#include <map>
#include <set>
#include <string>

namespace engine {

class Texture2D;

class TextureCache
{
public:
    static TextureCache* getInstance();
    // Releases every cached texture and deletes the instance.
    static void destroyInstance();

    // The texture of `filename` (looked up through FileUtils), loaded on the
    // first request; null, logged once per name, when the file is missing or
    // not a PNG. A new texture is also autoreleased once, as every create is.
    Texture2D* addImage(const std::string& filename);
    // The cached texture of `filename`, or null; nothing is loaded.
    Texture2D* textureForKey(const std::string& filename) const;

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& filename);
    // Drops every texture nobody but the cache holds (pending autoreleases count
    // as holders until the pool is drained).
    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t getTextureCount() const { return m_textures.size(); }

private:
    TextureCache() = default;
    ~TextureCache();

    std::map<std::string, Texture2D*> m_textures;
    std::set<std::string> m_failed;
};

} // namespace engine
