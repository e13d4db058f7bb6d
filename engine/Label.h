// A node showing text in a TrueType font. The text is measured with SDL_ttf
// (headless too), so the content size is the real size of the text: with no
// width the widest line by the lines' height; with a width, lines wrap at
// spaces (or between characters when a word is wider than the line) and the
// height grows with them; with a height as well, the box is fixed and the
// text sits in it by the vertical alignment.
//
// "\n" breaks a line; no other character is special. Text is UTF-8.
// Layout runs only when the text or a style setting changes; the drawing
// backend renders the lines into a texture when isTextDirty() says so.
#pragma once

#include "engine/Node.h"

#include <string>
#include <vector>

namespace engine {

class Texture2D;

enum class TextHAlignment
{
    LEFT,
    CENTER,
    RIGHT
};
enum class TextVAlignment
{
    TOP,
    CENTER,
    BOTTOM
};

class Label : public Node
{
public:
    // One laid-out line: its text and width (design units).
    struct Line
    {
        std::string text;
        float width = 0.0f;
    };

    // `fontFile` is looked up through FileUtils, with a packaged fallback;
    // `fontSize` in design units (pixels). `width` 0: no wrapping. Autoreleased.
    static Label* create(const std::string& text, const std::string& fontFile, float fontSize, float width = 0.0f,
                         TextHAlignment hAlignment = TextHAlignment::LEFT,
                         TextVAlignment vAlignment = TextVAlignment::TOP);

    bool initWithText(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                      TextHAlignment hAlignment, TextVAlignment vAlignment);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setFontName(const std::string& fontFile);
    const std::string& getFontName() const { return m_fontFile; }
    void setFontSize(float fontSize);
    float getFontSize() const { return m_fontSize; }
    // Width 0: no wrapping; height 0: height from the text. Design units.
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return m_dimensions; }
    void setWidth(float width) { setDimensions(Size(width, m_dimensions.height)); }
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return m_hAlignment; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return m_vAlignment; }

    // The laid-out lines, top first.
    const std::vector<Line>& getLines() const { return m_lines; }
    // Distance between baselines of consecutive lines (design units).
    float getLineHeight() const { return m_lineHeight; }
    // Lower-left corner of line `index` in node space, after alignment.
    Vec2 getLineOrigin(std::size_t index) const;
    // Family name of the font the text is set in ("" when no font could be opened).
    const std::string& getFontFamilyName() const { return m_fontFamily; }

    // Counts layouts; goes up each time the text is measured again.
    unsigned int getLayoutRevision() const { return m_layoutRevision; }
    // True after a layout until the backend has rendered it.
    bool isTextDirty() const { return m_textDirty; }
    void clearTextDirty() { m_textDirty = false; }

    // Renders the lines in white (the node colour tints them) into a texture
    // the size of the content box; null for empty text. Autoreleased.
    Texture2D* renderToTexture() const;

    void draw(RenderBackend& backend, const AffineTransform& nodeToWorld) override;

protected:
    Label() = default;
    ~Label() override;

    void layout();

    std::string m_text;
    std::string m_fontFile;
    float m_fontSize = 12.0f;
    Size m_dimensions;
    TextHAlignment m_hAlignment = TextHAlignment::LEFT;
    TextVAlignment m_vAlignment = TextVAlignment::TOP;

    std::vector<Line> m_lines;
    float m_lineHeight = 0.0f;
    float m_textHeight = 0.0f; // all lines, before any fixed height
    std::string m_fontFamily;
    void* m_font = nullptr; // TTF_Font of the last layout, owned by FontCache
    unsigned int m_layoutRevision = 0;
    bool m_textDirty = false;
    bool m_initialised = false;
    Texture2D* m_texture = nullptr; // last rendering for a drawing backend
};

} // namespace engine
