/*
 * Lays text out into lines when the text or a style changes, and draws them as one tinted texture.
 * Setters that affect measurement run layout, which decodes the text, picks a font, wraps each
 * paragraph and stores the lines, their widths and the content size. Alignment setters just mark
 * the text dirty. The next draw on a visible backend then has renderToTexture place each line by
 * getLineOrigin, and keeps the result in m_texture for later frames. Nothing is measured until
 * initWithText has stored its settings.
 */
#include "engine/Label.h"

#include "engine/FontCache.h"
#include "engine/QuadGeometry.h"
#include "engine/RenderBackend.h"
#include "engine/Texture2D.h"
#include "engine/TextRuns.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Larger label textures are refused rather than allocated.
constexpr int MAX_TEXTURE_SIDE = 4096;

float textWidth(TTF_Font* font, const std::u32string& text)
{
    if (text.empty())
        return 0.0f;
    // Characters the font lacks are set in a fallback font.
    return float(TextRuns::measure(font, FontCache::encodeUtf8(text)));
}

// Greedy wrapping of one paragraph into lines no wider than `maxWidth`.
void wrapParagraph(TTF_Font* font, const std::u32string& paragraph, float maxWidth, std::vector<std::u32string>& out)
{
    if (maxWidth <= 0.0f) {
        out.push_back(paragraph);
        return;
    }
    std::vector<std::u32string> words;
    std::u32string word;
    for (char32_t c : paragraph) {
        if (c == U' ') {
            // Two spaces in a row give an empty word, so joining the words again restores both: "a
            // b" splits into "a", "" and "b".
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    words.push_back(word);

    std::u32string line;
    // Tells an open line that is still empty from no line at all; without it a leading space would
    // be lost.
    bool lineOpen = false;
    for (const std::u32string& w : words) {
        if (lineOpen) {
            // With a limit of 100, if "aa bb" measures 90 and "aa bb cc" 130, "aa bb" is stored
            // and "cc" starts the next line.
            std::u32string candidate = line + U' ' + w;
            if (textWidth(font, candidate) <= maxWidth) {
                line = candidate;
                continue;
            }
            out.push_back(line);
            line.clear();
            lineOpen = false;
        }
        if (textWidth(font, w) <= maxWidth) {
            line = w;
            lineOpen = true;
            continue;
        }
        // A word wider than the line breaks between characters (also how text
        // without spaces, such as CJK, wraps); each piece holds at least one.
        std::u32string piece;
        for (char32_t c : w) {
            std::u32string candidate = piece + c;
            // With characters 10 wide and a limit of 35, "abcdefg" gives "abc", "def" and "g". The
            // empty test lets a character wider than the limit stand alone instead of putting an
            // empty line before it.
            if (!piece.empty() && textWidth(font, candidate) > maxWidth) {
                out.push_back(piece);
                piece.assign(1, c);
            } else {
                piece = candidate;
            }
        }
        // The last piece stays open, so the next word may still join it on the same line.
        line = piece;
        lineOpen = true;
    }
    // Reached for an empty paragraph too, which gives one empty line; blank lines so keep their
    // height.
    out.push_back(line);
}

} // namespace

Label* Label::create(const std::string& text, const std::string& fontFile, float fontSize, float width,
                     TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new Label();
    return autoreleaseIf(label,
                         label->initWithText(text, fontFile, fontSize, Size(width, 0.0f), hAlignment, vAlignment));
}

Label::~Label()
{
    releaseAndClear(m_texture);
}

bool Label::initWithText(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                         TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE());
    m_text = text;
    m_fontFile = fontFile;
    m_fontSize = fontSize > 0.0f ? fontSize : 1.0f;
    m_dimensions = Size(std::max(0.0f, dimensions.width), std::max(0.0f, dimensions.height));
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    // Must come before the call below, since layout returns at once while this is false.
    m_initialised = true;
    layout();
    return true;
}

void Label::setString(const std::string& text)
{
    if (text == m_text)
        return;
    m_text = text;
    layout();
}

void Label::setFontName(const std::string& fontFile)
{
    if (fontFile == m_fontFile)
        return;
    m_fontFile = fontFile;
    layout();
}

void Label::setFontSize(float fontSize)
{
    // Clamped as in initWithText before comparing, so setting 0 on a label already at size 1
    // causes no new layout.
    fontSize = fontSize > 0.0f ? fontSize : 1.0f;
    if (fontSize == m_fontSize)
        return;
    m_fontSize = fontSize;
    layout();
}

void Label::setDimensions(const Size& dimensions)
{
    Size clamped(std::max(0.0f, dimensions.width), std::max(0.0f, dimensions.height));
    if (clamped == m_dimensions)
        return;
    m_dimensions = clamped;
    layout();
}

void Label::setHorizontalAlignment(TextHAlignment alignment)
{
    if (alignment == m_hAlignment)
        return;
    m_hAlignment = alignment;
    m_textDirty = true; // same lines, other positions
}

void Label::setVerticalAlignment(TextVAlignment alignment)
{
    if (alignment == m_vAlignment)
        return;
    m_vAlignment = alignment;
    // Alignment changes neither wrapping nor content size, so a new rendering is enough.
    m_textDirty = true;
}

void Label::layout()
{
    if (!m_initialised)
        return;
    ++m_layoutRevision;
    m_textDirty = true;
    m_lines.clear();

    FontCache* cache = FontCache::getInstance();
    std::u32string text = FontCache::decodeUtf8(m_text);
    TTF_Font* font = cache->fontForText(cache->getFont(m_fontFile, m_fontSize), m_fontSize, text);
    m_font = font;
    m_fontFamily = font && TTF_FontFaceFamilyName(font) ? TTF_FontFaceFamilyName(font) : "";
    m_lineHeight = font ? float(TTF_FontLineSkip(font)) : m_fontSize;

    std::vector<std::u32string> lines;
    // Without a font or text no lines are made, and the content size is 0 in each direction that
    // has no fixed dimension.
    if (font && !text.empty()) {
        std::u32string paragraph;
        for (char32_t c : text) {
            if (c == U'\n') {
                wrapParagraph(font, paragraph, m_dimensions.width, lines);
                paragraph.clear();
            } else if (c != U'\r') {
                paragraph.push_back(c);
            }
        }
        // The last paragraph has no line break to end it. A text ending in "\n" therefore gets a
        // final empty line.
        wrapParagraph(font, paragraph, m_dimensions.width, lines);
    }

    float widest = 0.0f;
    for (const std::u32string& line : lines) {
        Line laid{FontCache::encodeUtf8(line), textWidth(font, line)};
        widest = std::max(widest, laid.width);
        m_lines.push_back(std::move(laid));
    }
    m_textHeight = m_lineHeight * float(m_lines.size());
    // Three lines of height 20, the widest 80, give 80 by 60 with no dimensions set, and 200 by 60
    // with a width of 200.
    Node::setContentSize(Size(m_dimensions.width > 0.0f ? m_dimensions.width : widest,
                              m_dimensions.height > 0.0f ? m_dimensions.height : m_textHeight));
}

Vec2 Label::getLineOrigin(std::size_t index) const
{
    const Size& box = getContentSize();
    float top = box.height;
    // With no fixed height the box is as high as the text, and the vertical alignments coincide.
    // In a box 100 high, two lines of 20 centred have their top at 100 - 30 = 70, so their origins
    // are at 50 and 30; at the bottom the top is 40 and the origins are 20 and 0.
    if (m_dimensions.height > 0.0f) {
        if (m_vAlignment == TextVAlignment::CENTER)
            top = box.height - (box.height - m_textHeight) * 0.5f;
        else if (m_vAlignment == TextVAlignment::BOTTOM)
            top = m_textHeight;
    }
    float width = index < m_lines.size() ? m_lines[index].width : 0.0f;
    float x = 0.0f;
    if (m_hAlignment == TextHAlignment::CENTER)
        x = (box.width - width) * 0.5f;
    else if (m_hAlignment == TextHAlignment::RIGHT)
        x = box.width - width;
    return Vec2(x, top - m_lineHeight * float(index + 1));
}

Texture2D* Label::renderToTexture() const
{
    auto* font = static_cast<TTF_Font*>(m_font);
    // Rounded up so that a fractional size does not cut off the last column or row.
    int width = int(std::ceil(getContentSize().width));
    int height = int(std::ceil(getContentSize().height));
    if (!font || m_lines.empty() || width <= 0 || height <= 0 || width > MAX_TEXTURE_SIDE || height > MAX_TEXTURE_SIDE)
        return nullptr;
    std::vector<uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4, 0);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].text.empty())
            continue;
        int runTop = 0;
        SDL_Surface* rendered = TextRuns::render(font, m_lines[i].text, runTop);
        if (!rendered)
            continue;
        // RGBA32 fixes the byte order in memory, so px[3] below is alpha on any platform.
        SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(rendered);
        if (!surface)
            continue;
        Vec2 origin = getLineOrigin(i);
        // Texture rows run top down; the line's top is origin.y + line height in node space.
        int left = int(std::lround(origin.x));
        // For a height of 100, an origin at 50 and a line height of 20, the line starts at row 100
        // - 70 = 30, plus the run's own offset.
        int top = height - int(std::lround(origin.y + m_lineHeight)) + runTop;
        SDL_LockSurface(surface);
        for (int y = 0; y < surface->h; ++y) {
            int row = top + y;
            if (row < 0 || row >= height)
                continue;
            // Rows are stepped by pitch, since a surface may pad them beyond width times 4.
            const auto* src = static_cast<const uint8_t*>(surface->pixels) + std::size_t(y) * surface->pitch;
            for (int x = 0; x < surface->w; ++x) {
                int col = left + x;
                // Glyphs may reach outside a fixed box; those pixels are dropped, as writing them
                // would land in another row or outside the buffer.
                if (col < 0 || col >= width)
                    continue;
                uint8_t* dst = &rgba[(std::size_t(row) * width + col) * 4];
                const uint8_t* px = src + std::size_t(x) * 4;
                // The shape is carried by alpha alone and the colour stays full white, which suits
                // the non-premultiplied blend in draw.
                dst[0] = 255;
                dst[1] = 255;
                dst[2] = 255;
                // Where neighbouring lines overlap, the stronger alpha stays, so the clear margin
                // of one line does not erase the other.
                dst[3] = std::max(dst[3], px[3]);
            }
        }
        SDL_UnlockSurface(surface);
        SDL_FreeSurface(surface);
    }
    return Texture2D::createWithSize(width, height, std::move(rgba));
}

void Label::draw(RenderBackend& backend, const AffineTransform& nodeToWorld)
{
    // Rendering text costs time; a backend that shows nothing is spared it.
    if (backend.isHeadless() || m_lines.empty())
        return;
    if (m_textDirty || !m_texture) {
        Texture2D* texture = renderToTexture();
        // The new texture is autoreleased, so it has to be retained to last beyond this frame.
        assignRetained(m_texture, texture);
        m_textDirty = false;
    }
    if (!m_texture)
        return;
    // The texture's size is used because the content box may be a fraction smaller: a width of
    // 80.4 was rendered into 81 columns, and squeezing them would blur the text.
    Size size = m_texture->getContentSize();
    Color4B color(getDisplayedColor(), getDisplayedOpacity());
    Quad quad = detail::makeQuad(Rect(Vec2(), size), Rect(Vec2(), size), size, false, false, color);
    Quad world = detail::transformQuad(quad, nodeToWorld, color);
    backend.drawQuads(m_texture, &world, 1, BlendMode::ALPHA_NON_PREMULTIPLIED);
}

} // namespace engine
