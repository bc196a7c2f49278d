// grid_scene.cpp -- a 30 x 30 height field on two crossed travelling waves.
#include "scenes/grid_scene.h"

#include "scenes/scene_shared.h"
#include "scenes/timeline.h"
#include "textures/texture.h"
#include "platform/gl.h"

namespace {
constexpr int32_t kGridSide = 30;
}

GridScene::~GridScene() { delete[] gridPoints; }

bool GridScene::Init() {
    // The texture manager uploads it once decoded; nothing to upload here.
    texture = scenes::findTexture("GridTGA");
    gridRows = kGridSide;
    gridColumns = kGridSide;
    delete[] gridPoints;
    gridPoints = new GridPoint[static_cast<size_t>(gridRows) * gridColumns];

    // Sample positions on a 200-unit square, accumulated in single precision
    // so the last coordinate is about 1.9333: the texture repeats almost twice.
    const float stepSize = 200.0f / static_cast<float>(kGridSide);
    float y = 0.0f;
    for (int32_t r = 0; r < gridRows; r++) {
        float x = 0.0f;
        for (int32_t c = 0; c < gridColumns; c++) {
            GridPoint& p = gridPoints[r * gridColumns + c];
            p.depthScale = -60.0f;
            p.u = 0.01f * x;
            p.v = 0.01f * y;
            x += stepSize;
        }
        y += stepSize;
    }

    startPos = timeline::kGrid.start;
    endPos = timeline::kGrid.end;
    mode = kEffectByPosition;
    return true;
}

void gridWave(float s, float* w, int32_t n) {
    for (int32_t i = 0; i < n; i++) {
        float fi = static_cast<float>(i);
        w[i] = 0.45f + 0.25f * scenes::fsin(0.5f * fi + 5.0f * s) * scenes::fcos(0.25f * fi + 2.0f * s);
    }
}

bool GridScene::Render() {
    const float s = static_cast<float>(elapsedMs) * 0.001f;
    const int32_t N = gridRows;

    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Clearing here, not in PreRender, still hides the opening scene's last
    // frame at the shared boundary row.
    glClearColor(0.007843138f, 0.19607843f, 0.57254905f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Textured, modulated to the blue channel only, depth-tested.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glColor4f(0.0f, 0.0f, 1.0f, 1.0f);

    // Face-on, turning ten degrees per second of song time.
    glTranslatef(0.0f, 0.0f, -15.0f);
    glRotatef(10.0f * s, 0.0f, 0.0f, 1.0f);
    scenes::bindTexture(texture);

    float w[kGridSide];
    gridWave(s, w, N);

    auto vertex = [&](int32_t r, int32_t c) {
        const GridPoint& p = gridPoints[r * N + c];
        glTexCoord2f(p.u, p.v);
        glVertex3f(static_cast<float>(2 * c - (N - 1)), static_cast<float>(2 * r - (N - 1)),
                   (w[c] + w[r]) * p.depthScale);
    };
    for (int32_t r = 0; r < N - 1; r++) {
        for (int32_t c = 0; c < N - 1; c++) {
            glBegin(GL_QUADS);
            vertex(r, c);
            vertex(r, c + 1);
            vertex(r + 1, c + 1);
            vertex(r + 1, c);
            glEnd();
        }
    }
    return true;
}
