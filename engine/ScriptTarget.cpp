/*
 * Passes scripted input on to the director or one of its dispatchers. Touch points are first
 * converted from design units to window coordinates, while wheel points go on unconverted. The
 * three touch handlers use the same id, so a press, its moves and its lift belong to one finger.
 */
#include "engine/ScriptTarget.h"

#include "engine/BackKeyDispatcher.h"
#include "engine/Director.h"
#include "engine/TouchDispatcher.h"
#include "engine/WheelDispatcher.h"

namespace engine {

void ScriptTarget::touchDown(const Vec2& point)
{
    Director* director = Director::getInstance();
    Vec2 view = director->convertToUI(point);
    director->getTouchDispatcher()->handleTouchBegin(TOUCH_ID, view.x, view.y);
}

void ScriptTarget::touchMove(const Vec2& point)
{
    Director* director = Director::getInstance();
    Vec2 view = director->convertToUI(point);
    director->getTouchDispatcher()->handleTouchMove(TOUCH_ID, view.x, view.y);
}

void ScriptTarget::touchUp(const Vec2& point)
{
    Director* director = Director::getInstance();
    Vec2 view = director->convertToUI(point);
    director->getTouchDispatcher()->handleTouchEnd(TOUCH_ID, view.x, view.y);
}

void ScriptTarget::wheel(const Vec2& point, float notches)
{
    // Scripts turn the wheel vertically only; the horizontal part stays 0.
    Director::getInstance()->getWheelDispatcher()->dispatchWheel(point, Vec2(0.0f, notches));
}

void ScriptTarget::backKey()
{
    Director::getInstance()->getBackKeyDispatcher()->dispatchBackKey();
}

void ScriptTarget::quit()
{
    Director::getInstance()->end();
}

} // namespace engine
