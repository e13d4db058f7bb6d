/*
 * Keeps one shared texture per resolved path, so different names that lead to the same file share
 * it. Requests resolve the name first, then search the map, and only then read the file. Every map
 * entry owns one reference, taken when the texture is added and given back by whichever removal
 * drops the entry.
 */
#include "engine/TextureCache.h"

#include "engine/FileUtils.h"
#include "engine/Texture2D.h"

#include <cstdio>

namespace engine {

namespace {

TextureCache* s_instance = nullptr;

} // namespace

TextureCache* TextureCache::getInstance()
{
    if (!s_instance)
        s_instance = new TextureCache();
    return s_instance;
}

void TextureCache::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

TextureCache::~TextureCache()
{
    removeAllTextures();
}

Texture2D* TextureCache::addImage(const std::string& filename)
{
    std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
    if (path.empty()) {
        // insert() reports true only for a name not yet in the set, which limits the message to
        // the first failure.
        if (m_failed.insert(filename).second)
            std::fprintf(stderr, "TextureCache: picture not found: %s\n", filename.c_str());
        return nullptr;
    }
    auto it = m_textures.find(path);
    if (it != m_textures.end())
        return it->second;
    Texture2D* texture = Texture2D::createWithPngFile(path);
    if (!texture) {
        if (m_failed.insert(path).second)
            std::fprintf(stderr, "TextureCache: not a readable PNG: %s\n", path.c_str());
        return nullptr;
    }
    // The file may have been fixed since an earlier failure.
    m_failed.erase(path);
    // A missing file is recorded under its name and an unreadable one under its path, so both are
    // forgotten; a later failure is logged again.
    m_failed.erase(filename);
    texture->retain();
    m_textures[path] = texture;
    return texture;
}

Texture2D* TextureCache::textureForKey(const std::string& filename) const
{
    std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
    // When the name no longer resolves, it is tried as the key itself, so a full path still finds
    // its texture after the file is gone.
    auto it = m_textures.find(path.empty() ? filename : path);
    return it == m_textures.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture2D* texture)
{
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        if (it->second == texture) {
            m_textures.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& filename)
{
    Texture2D* texture = textureForKey(filename);
    if (texture)
        removeTexture(texture);
}

void TextureCache::removeUnusedTextures()
{
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of 1 is the cache's own reference.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures()
{
    std::map<std::string, Texture2D*> textures;
    // The map is emptied before the releases, so the cache holds no pointer to a texture being
    // deleted.
    textures.swap(m_textures);
    for (auto& entry : textures)
        entry.second->release();
}

} // namespace engine
