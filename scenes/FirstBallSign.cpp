/*
 * Lays out a text and a ball icon side by side around the node's origin, once, at creation. Later
 * calls to setBall() change only the icon's frame and the visibility, so the words keep their
 * place from ball to ball.
 */
#include "scenes/FirstBallSign.h"

#include "ui/TiledSprite.h"

#include "engine/Label.h"

#include <string>
#include <vector>

FirstBallSign* FirstBallSign::create(const std::string& words)
{
    auto* sign = new FirstBallSign();
    return engine::autoreleaseIf(sign, sign->init() && sign->initWith(words));
}

bool FirstBallSign::initWith(const std::string& words)
{
    std::vector<std::string> files;
    for (int ball = FIRST; ball <= LAST; ++ball)
        files.push_back("game/ball" + std::to_string(ball) + ".png");
    m_icon = TiledSprite::createWithFiles(files);
    m_label = engine::Label::create(words, "", FONT_SIZE);
    if (!m_icon || !m_label)
        return false;
    m_label->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    m_label->setColor(engine::Color3B(255, 236, 190));
    addChild(m_label);
    addChild(m_icon);
    // Words and ball centred together, whatever the language's length.
    const float wordsWidth = words.empty() ? 0.0f : m_label->getContentSize().width;
    const float iconWidth = m_icon->getContentSize().width;
    const float gap = words.empty() ? 0.0f : GAP;
    // With words 100 wide, a gap of 8 and an icon of 30, left is -69 and the icon's centre lands
    // at 54, so its right edge is at 69.
    const float left = -(wordsWidth + gap + iconWidth) / 2.0f;
    m_label->setPosition(left, 0.0f);
    m_icon->setPosition(left + wordsWidth + gap + iconWidth / 2.0f, 0.0f);
    // Starts hidden until a ball is set.
    setBall(0);
    return true;
}

void FirstBallSign::setBall(int ball)
{
    // Out-of-range numbers become 0, which keeps the frame index within 0 to 8.
    m_ball = (ball >= FIRST && ball <= LAST) ? ball : 0;
    if (m_ball)
        m_icon->setTileIndex(m_ball - FIRST);
    m_icon->setVisible(m_ball != 0);
    m_label->setVisible(m_ball != 0);
}
