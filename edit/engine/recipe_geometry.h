// A recipe's geometry as sizes and a 2D transform: quarter turns, flip,
// straightening and crop turn a source of w x h pixels into the edited photo.
#pragma once

struct Recipe;

// A 3 x 2 matrix applied to a row vector: x' = x m11 + y m21 + dx,
// y' = x m12 + y m22 + dy; A then B is the product A x B.
struct Matrix3x2 {
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

Matrix3x2 Multiply(const Matrix3x2& first, const Matrix3x2& then);
void MapPoint(const Matrix3x2& m, float x, float y, float& outX, float& outY);

// The size after the quarter turns: (height, width) when rot is odd.
void OrientedSize(double width, double height, const Recipe& recipe, double& orientedWidth, double& orientedHeight);
// The oriented size, times the crop's width and height fractions when applyCrop.
void OrientedCropSize(double width, double height, const Recipe& recipe, double& outWidth, double& outHeight,
                      bool applyCrop);
// Source pixels to output pixels: the source centre lands on the centre of the
// oriented frame, the straightened photo is scaled to cover that frame, and
// with applyCrop the crop's top-left corner lands on (0, 0).
Matrix3x2 ComputeGeometry(double width, double height, const Recipe& recipe, bool applyCrop);
// ComputeGeometry with the crop when the recipe has geometry, else the identity.
Matrix3x2 GeometryTransformOrIdentity(double width, double height, const Recipe& recipe);
