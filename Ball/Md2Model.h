// A scene node that shows a textured MD2 mesh: the frames, triangles and
// texture coordinates of the file, the frame-animation state and the
// orientation the mesh is turned by. Mesh units are design units (every
// file coordinate times the model scale); the node's position places the
// mesh's origin.
//
// A model that failed to load (missing, truncated or corrupt file, missing
// texture) draws nothing. Drawing needs the GL backend; headless, nothing
// is drawn. Main thread only.
#pragma once

#include "Ball/MD2Animation.h"
#include "Ball/Matrix4.h"
#include "Ball/Vector2.h"
#include "engine/Node.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class GLProgram;
class Texture2D;
} // namespace engine

class Md2Model : public engine::Node
{
public:
    static constexpr int ANIMATION_COUNT = 16;
    static constexpr float DEFAULT_SCALE = 29.25f; // design units per file unit
    static constexpr float DEFAULT_SPEED = 6.0f;   // frames per second

    // Three vertex indices, then three texture-coordinate indices.
    struct Triangle
    {
        uint16_t vertex[3];
        uint16_t texCoord[3];
    };

    // A new autoreleased node without a model, or null.
    static Md2Model* create();
    bool init() override;

    // Reads the MD2 file at `modelPath` and the texture `texturePath` (both
    // through the engine's file lookup). False, with nothing changed, when
    // either cannot be read or the file does not check out.
    bool Load(const char* modelPath, char* texturePath);
    // Replaces the texture of a loaded model; false when it cannot be loaded.
    bool ReloadTexture(const char* texturePath);

    // Requests animation range `state` (0-15); it starts at the next CheckNextState.
    void SetState(int state);
    // Makes the requested range active when it differs from the active one.
    void CheckNextState();
    // Advances the animation by dt seconds.
    void Update(float dt);
    void SetAnimationSpeed(float framesPerSecond) { m_speed = framesPerSecond; }
    // Triangle count; 0 without a model.
    int GetPolygonCount() const;

    // Turns the orientation by `angle` radians about (x, y, z) (applied after
    // the turns before it) and adds the angle to the accumulated one.
    void SetRotate(float x, float y, float z, float angle);

    // Fills the render buffers for the current animation state and, while the
    // node draws itself through GL, issues the draw call.
    void Render();
    // The same for `frame` alone, without interpolation.
    void Render(int frame);

    // Light and material hooks; they do nothing.
    void drawLights() {}
    void clearLights() {}
    void setMaterial() {}

    void draw(engine::RenderBackend& backend, const engine::AffineTransform& nodeToWorld) override;

    // --- State, for the ball node and tests ---
    bool isLoaded() const { return m_model != nullptr; }
    const Matrix4& getOrientation() const { return m_orientation; }
    // Last axis given to SetRotate and the sum of its angles (radians).
    Vector3 getRotateAxis() const { return {m_axisX, m_axisY, m_axisZ}; }
    float getRotateAngle() const { return m_angle; }
    // The model matrix handed to the shader: the orientation's rotation
    // through invertGeneral, read column-major (16 values, engine order).
    std::array<float, 16> getModelMatrix() const;
    int getFrameCount() const;
    int getVertexCount() const;
    int getTexCoordCount() const;
    int getCurrentFrame() const;
    int getNextFrame() const;
    float getInterpolation() const;
    int getActiveState() const { return m_activeState; }
    int getRequestedState() const { return m_state; }
    float getAnimationSpeed() const { return m_speed; }
    float getModelScale() const { return m_modelScale; }
    const MD2Animation& getAnimation(int index) const { return m_animations[index]; }
    // Decoded vertex v of frame f (design units); (0, 0, 0) when out of range.
    Vector3 getVertex(int frame, int vertex) const;
    // Texture coordinate i divided by the texture size; (0, 0) when out of range.
    Vector2 getTexCoord(int index) const;
    const std::vector<Triangle>& getTriangles() const;
    engine::Texture2D* getTexture() const;
    // The buffers Render fills: 3 vertices per triangle, 3 position floats and
    // 2 texture floats per vertex. Empty without a model.
    const std::vector<float>& getPositionBuffer() const { return m_positionBuffer; }
    const std::vector<float>& getTexCoordBuffer() const { return m_texCoordBuffer; }

protected:
    Md2Model();
    ~Md2Model() override;

private:
    struct ModelData;

    void fillBuffers(int frame, int nextFrame, float interpolation);
    void drawBuffers();

    std::unique_ptr<ModelData> m_model;
    MD2Animation m_animations[ANIMATION_COUNT];
    int m_activeState = -1;
    int m_state = 0;
    float m_speed = DEFAULT_SPEED;
    float m_modelScale = DEFAULT_SCALE;

    Matrix4 m_orientation;
    float m_translateX = 0.0f;
    float m_translateY = 0.0f;
    float m_translateZ = 0.0f;
    float m_axisX = 0.0f;
    float m_axisY = 0.0f;
    float m_axisZ = 0.0f;
    float m_angle = 0.0f;

    std::vector<float> m_texCoordBuffer;
    std::vector<float> m_positionBuffer;
    engine::GLProgram* m_program = nullptr; // the shader cache's, looked up at each draw
    bool m_drawing = false;                 // inside draw with a GL context
};
