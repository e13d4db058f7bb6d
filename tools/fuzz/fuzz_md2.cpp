// The MD2 model loader, and the animation over what it loaded.
#include "FuzzTarget.h"

#include "Ball/Md2Model.h"
#include "engine/AutoreleasePool.h"
#include "engine/FileUtils.h"

namespace {

// The header of a 64 x 32 PNG: all the texture lookup reads without a window.
std::string pngHeader()
{
    // PNG numbers are big-endian: 0, 0, 0, 64 is the width, 0, 0, 0, 32 the height, and the 13
    // before "IHDR" its data length.
    static const unsigned char bytes[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0,   0,   0,  13, 'I',
                                          'H',  'D', 'R', 0,   0,    0,    64,   0,    0,   0,   32, 8,  6,
                                          0,    0,   0,   0,   0,    0,    0,    'I',  'D', 'A', 'T'};
    // The length is passed because the bytes include zeros, where a plain C string would end.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once per process: the skin stays the same for every input, and only the model file is
    // rewritten.
    static const bool ready = [] {
        fuzz::writeFile(fuzz::scratchFolder() + "md/skin.png", pngHeader());
        engine::FileUtils::getInstance()->setResourceRoot(fuzz::scratchFolder());
        return true;
    }();
    (void)ready;
    fuzz::writeFile(fuzz::scratchFolder() + "md/fuzz.md2", fuzz::text(data, size));
    Md2Model* model = Md2Model::create();
    char texture[] = "md/skin.png";
    if (model && model->Load("md/fuzz.md2", texture)) {
        // Every fifth state is tried, starting at 0, which keeps one input quick.
        for (int state = 0; state < Md2Model::ANIMATION_COUNT; state += 5) {
            model->SetState(state);
            model->Update(0.7f);
            model->Render();
        }
        // The last frame, vertex and texture coordinate are the highest valid indexes, where a
        // count larger than the loaded data would show as a bad read.
        model->Render(model->getFrameCount() - 1);
        (void)model->getVertex(model->getFrameCount() - 1, model->getVertexCount() - 1);
        (void)model->getTexCoord(model->getTexCoordCount() - 1);
    }
    engine::AutoreleasePool::getInstance()->drain();
    return 0;
}
