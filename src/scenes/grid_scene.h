// grid_scene.h -- the rippling, turning blue grid of orders 1 and 2.
#pragma once

#include "effects/effect.h"

class Texture;

struct GridPoint {
    float depthScale;  // turns the wave height into z
    float u;
    float v;
};

class GridScene : public Effect {
public:
    ~GridScene() override;
    bool Init() override;
    bool Render() override;

    Texture* texture = nullptr;
    int32_t gridRows = 0;
    int32_t gridColumns = 0;
    GridPoint* gridPoints = nullptr;  // gridRows x gridColumns, row-major
};

// The wave shared by rows and columns at s seconds: n values.
void gridWave(float s, float* w, int32_t n);
