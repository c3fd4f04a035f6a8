/*
 * Checks the matrix class and the plane geometry functions against results that can be worked out
 * by hand. The matrix tests cover inversion with its stored determinant, the error code for each
 * kind of misuse, the independence of results from their sources, the text form and the error
 * prompts. The geometry tests cover transformations that go through 3 x 1 columns, then angles,
 * distances, triangles and crossings. Failures of the matrix class arrive as exceptions, which a
 * small helper turns into comparable codes.
 */
#include "GeoProcess/BasicMath.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXVertex.h"
#include "Vector/Data/MXVertexList.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Runs the operation and returns the code of the CMatrixException it throws, or -1 if it throws
// nothing. Exceptions of other types pass through and fail the test.
int CodeOf(auto&& operation)
{
    try {
        operation();
    } catch (const CMatrixException& ex) {
        return ex.m_nCode;
    }
    return -1;
}

} // namespace

TEST(CMatrix, InverseStoresTheDeterminantWithTheSignOfTheExchanges)
{
    struct Case
    {
        std::vector<double> values;
        double determinant;
    };
    // The first and last matrices have 0 in the top left corner, so elimination must exchange
    // lines, and each exchange flips the determinant's sign. The last one is -2 x (0 - 2) + 1 x (1
    // - 2) = 3.
    const Case cases[] = {
        {{0, 1, 1, 0}, -1.0},
        {{4, 7, 2, 6}, 10.0},
        {{2, 0, 0, 0, 3, 0, 0, 0, 4}, 24.0},
        {{0, 2, 1, 1, 1, 1, 2, 1, 0}, 3.0},
    };
    for (const Case& c : cases) {
        const auto n = static_cast<std::uint32_t>(std::lround(std::sqrt(c.values.size())));
        CMatrix m(c.values.data(), n, n);
        EXPECT_EQ(CodeOf([&] { (void)m.GetDeterminant(); }), MX_MATRIX_EXCEPTION_NO_DETERMINANT);
        const CMatrix inverse = m.Inverse(1e-10);
        EXPECT_NEAR(m.GetDeterminant(), c.determinant, 1e-12);
        // The inverse carries the determinant of the matrix it was made from, not its own: 10 in
        // the second case, not 0.1.
        EXPECT_NEAR(inverse.GetDeterminant(), c.determinant, 1e-12);
        const CMatrix product = MXBasicMultiplyMatrices(m, inverse);
        for (std::uint32_t i = 0; i < n; ++i)
            for (std::uint32_t j = 0; j < n; ++j)
                EXPECT_NEAR(product.GetAt(i, j), i == j ? 1.0 : 0.0, 1e-12);
    }
}

TEST(CMatrix, SingularInverseReportsDeterminantZeroAndThrows)
{
    const double values[] = {1, 2, 2, 4};
    CMatrix m(values, 2, 2);
    EXPECT_EQ(CodeOf([&] { (void)m.Inverse(1e-10); }), MX_MATRIX_EXCEPTION_SINGULAR);
    // The failed call has still stored the determinant, 1 x 4 - 2 x 2 = 0, so reading it does not
    // throw.
    EXPECT_EQ(m.GetDeterminant(), 0.0);
    // A pivot at or below the threshold counts as zero.
    const double nearly[] = {1, 0, 0, 1e-12};
    CMatrix small(nearly, 2, 2);
    EXPECT_EQ(CodeOf([&] { (void)small.Inverse(1e-10); }), MX_MATRIX_EXCEPTION_SINGULAR);
    EXPECT_NO_THROW((void)small.Inverse(1e-13));
}

TEST(CMatrix, ShapeAndDataErrors)
{
    CMatrix empty;
    CMatrix oneByOne(1, 1);
    CMatrix wide(2, 3);
    CMatrix square(2, 2);
    // Inverse gives the same code for a 1 x 1 matrix, for unequal sides and for a threshold of 0.
    EXPECT_EQ(CodeOf([&] { (void)oneByOne.Inverse(1e-10); }), MX_MATRIX_EXCEPTION_NOT_SQUARE);
    EXPECT_EQ(CodeOf([&] { (void)wide.Inverse(1e-10); }), MX_MATRIX_EXCEPTION_NOT_SQUARE);
    EXPECT_EQ(CodeOf([&] { (void)square.Inverse(0.0); }), MX_MATRIX_EXCEPTION_NOT_SQUARE);
    EXPECT_EQ(CodeOf([&] { (void)MXBasicMultiplyMatrices(wide, wide); }), MX_MATRIX_EXCEPTION_OUT_OF_RANGE);
    EXPECT_EQ(CodeOf([&] { (void)square.ElementAt(2, 0); }), MX_MATRIX_EXCEPTION_OUT_OF_RANGE);
    EXPECT_EQ(CodeOf([&] { (void)square.ElementAt(4); }), MX_MATRIX_EXCEPTION_OUT_OF_RANGE);
    EXPECT_EQ(CodeOf([&] { (void)empty.Transpose(); }), MX_MATRIX_EXCEPTION_OUT_OF_RANGE);
    EXPECT_EQ(CodeOf([&] { (void)wide.Trace(); }), MX_MATRIX_EXCEPTION_TRACE_NOT_SQUARE);
    EXPECT_EQ(CodeOf([&] { (void)(square == wide); }), MX_MATRIX_EXCEPTION_SIZE_MISMATCH);
    EXPECT_EQ(CodeOf([&] { (void)empty.GetData(); }), MX_MATRIX_EXCEPTION_NO_DATA);
    // Free comes after the range checks, which need the elements; from here on the same matrix
    // reports missing data.
    square.Free();
    EXPECT_EQ(CodeOf([&] { (void)square.ElementAt(0, 0); }), MX_MATRIX_EXCEPTION_NO_DATA);
    EXPECT_EQ(CodeOf([&] { square.Fill(2, 2, 1.0); }), MX_MATRIX_EXCEPTION_NO_DATA);
}

TEST(CMatrix, ResultsAreIndependentValues)
{
    const double values[] = {1, 2, 3, 4, 5, 6};
    CMatrix m(values, 2, 3);
    const CMatrix transposed = m.Transpose();
    const CMatrix identity = CMatrix::Identity(3);
    // The transpose survives the later identity and can be an operand of a product.
    ASSERT_EQ(transposed.GetRows(), 3u);
    EXPECT_EQ(transposed.GetAt(2, 1), 6.0);
    const CMatrix product = MXBasicMultiplyMatrices(identity, transposed);
    EXPECT_TRUE(product == transposed);

    // Diagonal keeps the 2 x 3 shape. The 2 x 2 matrix below takes only the first four values, so
    // its trace is 1 + 4 = 5.
    const CMatrix diagonal = m.Diagonal();
    const double expected[] = {1, 0, 0, 0, 5, 0};
    EXPECT_TRUE(diagonal == CMatrix(expected, 2, 3));
    EXPECT_EQ(CMatrix(values, 2, 2).Trace(), 5.0);

    m.SetIdentity();
    // The 2 x 3 matrix has become 2 x 2; with its old shape the comparison would throw, not return
    // false.
    EXPECT_TRUE(m == CMatrix::Identity(2));
}

TEST(CMatrix, TextForm)
{
    EXPECT_EQ(CMatrix().ToString(8), "empty Matrix\n");
    EXPECT_EQ(CMatrix::Identity(2).ToString(8), "1.000000 0.000000\n0.000000 1.000000\n");
    const double values[] = {-1.5, 22};
    // Numbers are padded to the width and separated by a blank: -1.500000 has nine characters and
    // gets one space in front.
    EXPECT_EQ(CMatrix(values, 1, 2).ToString(10), " -1.500000  22.000000\n");
    // Cut at width x (cols + 1) x rows characters.
    EXPECT_EQ(CMatrix(values, 1, 2).ToString(3), "-1.500000");
}

TEST(CMatrix, ReportErrorShowsTheMessageAndNeverAsksToEnd)
{
    // Created before the reports because it records them. A known code shows its own text as an
    // error, the unknown 99 a general text as a warning.
    CMXScriptedPrompts prompts;
    CMatrixException(MX_MATRIX_EXCEPTION_NO_DATA, 3).ReportError();
    CMatrixException(99, 1).ReportError();
    ASSERT_EQ(prompts.Shown().size(), 2u);
    EXPECT_EQ(prompts.Shown()[0].text, "행렬이 없습니다.");
    EXPECT_EQ(prompts.Shown()[0].caption, "MatrixException Handler");
    EXPECT_EQ(prompts.Shown()[0].buttons, MXPromptButtons::Ok);
    EXPECT_EQ(prompts.Shown()[0].icon, MXPromptIcon::Error);
    EXPECT_EQ(prompts.Shown()[1].text, "귀찮아서 정의하지 않은 오류 입니다.-.-+");
    EXPECT_EQ(prompts.Shown()[1].icon, MXPromptIcon::Warning);
}

TEST(BasicMath, HomogeneousTransformations)
{
    CMXVertex v(10, 20, 5);
    // The vertex is changed in place and also returned as a column. Its z becomes the homogeneous
    // coordinate, so the 5 is replaced by 1.
    const CMatrix column = MXBasicTranslate(v, 1, 2);
    EXPECT_EQ(v, CMXVertex(11, 22, 1));
    EXPECT_EQ(column.GetRows(), 3u);
    EXPECT_EQ(column.ToVertex(), v);

    CMXVertex r(1, 0, 0);
    MXBasicRotate(r, std::atan(1.0) * 2);
    EXPECT_NEAR(r.x, 0.0, 1e-12);
    // A positive angle turns clockwise: a quarter turn takes (1, 0) to (0, -1).
    EXPECT_NEAR(r.y, -1.0, 1e-12);

    CMXVertexList list;
    list.AddXYZ(1, 2, 0);
    list.AddXYZ(-3, 4, 7);
    MXBasicScaleListByReference(list, 0, 0, 1, 0, 0, 3);
    EXPECT_EQ(list.m_arrVertex[0], CMXVertex(3, 6, 1));
    EXPECT_EQ(list.m_arrVertex[1], CMXVertex(-9, 12, 1));

    // The angle has no sign and does not depend on the lengths. A zero vector has no direction and
    // gives 0.
    EXPECT_NEAR(MXBasicAngleBetween(1, 0, 0, -2), std::atan(1.0) * 2, 1e-12);
    EXPECT_NEAR(MXBasicAngleBetween(1, 1, 2, 2), 0.0, 1e-7);
    EXPECT_EQ(MXBasicAngleBetween(0, 0, 1, 0), 0.0);
}

TEST(BasicMath, SegmentDistancesAndTriangleTests)
{
    const CMXVertex a(-1, 0, 0), b(1, 0, 0);
    EXPECT_NEAR(MXBasicDistanceToSegment(CMXVertex(0, 1, 0), a, b), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(MXBasicDistanceToSegment(CMXVertex(0, 0.5, 0), a, b), 0.5, 1e-12);
    EXPECT_EQ(MXBasicDistanceToSegment(CMXVertex(0.25, 0, 0), a, b), 0.0);

    const CMXVertex t0(0, 0, 0), t1(4, 0, 0), t2(0, 4, 0);
    struct Case
    {
        CMXVertex p;
        bool inside;
    };
    // The border counts as inside: (2, 2) lies on the edge x + y = 4, and (3, 3) is beyond it.
    const Case cases[] = {{{1, 1, 0}, true}, {{0, 0, 0}, true},  {{2, 0, 0}, true},
                          {{2, 2, 0}, true}, {{5, 0, 0}, false}, {{3, 3, 0}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(MXBasicPointInTriangle(c.p, t0, t1, t2), c.inside) << c.p.x << "," << c.p.y;

    CMXVertex crossing;
    // The result is 1 when the segments cross and 0 when they lie on separate parallel lines. It
    // is -1 for segments apart on one line, and also when the lines meet outside the segments, as
    // in the last case, where they meet at (1.5, 1.5).
    EXPECT_EQ(MXBasicSegmentIntersection({0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, crossing), 1);
    EXPECT_EQ(crossing.x, 1.0);
    EXPECT_EQ(MXBasicSegmentIntersection({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, crossing), 0);
    EXPECT_EQ(MXBasicSegmentIntersection({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, crossing), -1);
    EXPECT_EQ(MXBasicSegmentIntersection({0, 0, 0}, {1, 1, 0}, {3, 0, 0}, {2, 1, 0}, crossing), -1);

    EXPECT_EQ(MXBasicSegmentDistance(0, 0, 2, 2, 0, 2, 2, 0), 0.0);
    EXPECT_NEAR(MXBasicSegmentDistance(0, 0, 1, 0, 0.5, 2, 0.5, 1), 1.0, 1e-12);
    EXPECT_NEAR(MXBasicSegmentDistance(0, 0, 1, 0, 3, 0, 4, 0), 2.0, 1e-12);

    const CMXVector3D x(1, 0, 0), y(0, 1, 0);
    const CMXVector3D z = x.Cross(y);
    EXPECT_EQ(z.z, 1.0);
    EXPECT_EQ((x * 3 + y).Length(), std::sqrt(10.0));
}
