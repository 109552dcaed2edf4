// The worked examples of the geometry, the depth solver, the flow
// accumulation and the capacity step, as one table: each figure must come out
// to the digits it is given with (within half a unit of its last digit).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hydraulics/analys.h"
#include "hydraulics/calvel.h"
#include "hydraulics/shape_geometry.h"
#include "network/struct.h"
#include "platform/format.h"
#include "support/session.h"

namespace gravo {
namespace {

// Two conduits in a chain, U into D into an outfall: circles of 12 inches at
// slope 0.005, flow per capita 100, U with population 100 and inflow 1000
// gallons per day, D with population 50; PUMP on U.
void chain(State& s, int32_t pump) {
    const char* names[3][2] = {{"", ""}, {"U", "D"}, {"D", "OUT"}};
    for (int k = 1; k <= 2; ++k) {
        s.UPNODE[k] = A(8, names[k][0]);
        s.DNNODE[k] = A(8, names[k][1]);
        s.ISUB[k] = 1;
        s.ISHAPE[k] = CIRC;
        s.RISE[k] = 12;
        s.SLOPE[k] = 0.005f;
        s.XMANN[k] = 0.013f;
        s.FPC[k] = 100.0f;
    }
    s.IPOP[1] = 100;
    s.IPOP[2] = 50;
    s.INFLOW[1] = 1000;
    s.IPUMP[1] = pump;
    s.NCOND = 2;
    STRUCT(s, s.NCOND);
    ORDNET(s);
}

struct Row {
    std::string label;
    double got;
    double want;
    int decimals;  // the digits the figure is given with
};

TEST(WorkedExamples, ComeOutToTheDigitsGiven) {
    std::vector<Row> rows;
    float A, P, R;

    // Circle at full depth and at half depth.
    const float D = 1.5f;
    float Y = D;
    GEOCIR(Y, D, A, P, R);
    rows.push_back({"circle full: area / D^2", A / (D * D), 0.7854, 4});
    // The depth 1.0E-6 below the crown leaves a dry arc of about
    // 2 * sqrt(D * 1.0E-6), so the full perimeter is "about" 3.1416 D only to
    // three digits: 3.1400 D for D = 1.5.
    rows.push_back({"circle full: perimeter / D", P / D, 3.14, 2});
    rows.push_back({"circle full: depth lowered by 1.0E-6", Y, D - 1.0E-6, 7});
    Y = D / 2.0f;
    GEOCIR(Y, D, A, P, R);
    rows.push_back({"circle half: angle 2P/D", 2.0f * P / D, 3.1415927, 6});
    rows.push_back({"circle half: area / D^2", A / (D * D), 0.3927, 4});
    rows.push_back({"circle half: perimeter / D", P / D, 1.5708, 4});

    // Open rectangle B = 3, Y = 2.
    GEOTRP(2.0f, 3.0f, 0.0f, A, P, R);
    rows.push_back({"rectangle: area B*Y", A, 6.0, 4});
    rows.push_back({"rectangle: perimeter B+2Y", P, 7.0, 4});

    // Oblong and horseshoe of radius Q = 1.5 and wall height H = 2.
    GEOOBL(2.0f, 1.5f, 1.5f, A, P, R);
    rows.push_back({"oblong at Y = Q: area 3.1416 Q^2/2", A, 3.1416 * 2.25 / 2, 4});
    rows.push_back({"oblong at Y = Q: perimeter 3.1416 Q", P, 3.1416 * 1.5, 4});
    GEOOBL(2.0f, 1.5f, 5.0f - 0.5e-4f, A, P, R);
    rows.push_back({"oblong above 2Q+H-1.0E-4: full area", A, 3.1416 * 2.25 + 2 * 1.5 * 2, 4});
    rows.push_back({"oblong above 2Q+H-1.0E-4: full perimeter", P, 6.2832 * 1.5 + 2 * 2, 4});
    GEOHRS(2.0f, 1.5f, 2.0f, A, P, R);
    rows.push_back({"horseshoe at Y = H: area 2QH", A, 6.0, 4});
    rows.push_back({"horseshoe at Y = H: perimeter 2H+2Q", P, 7.0, 4});
    GEOHRS(2.0f, 1.5f, 0.9995f * 3.5f, A, P, R);
    rows.push_back({"horseshoe above 0.999 H+Q: full area", A, 3.1416 * 2.25 / 2 + 2 * 1.5 * 2, 4});
    rows.push_back(
        {"horseshoe above 0.999 H+Q: full perimeter with the crown arc", P, 2 * (2 + 1.5) + 3.1416 * 1.5, 4});

    // Depth solver: 1 cfs in a 1-foot circle, slope 0.01, n = 0.013.
    CVTRCE t;
    float depth = -1.0f, v = -1.0f, ratio = -1.0f;
    CALVEL(1.0f, 0.013f, 0.01f, 1.0f, 0.0f, 0.0f, depth, v, CIRC, ratio, &t);
    rows.push_back({"solver: trial depths", static_cast<double>(t.N), 4, 0});
    const double ys[] = {0, 0.500, 0.304, 0.347, 0.360};
    const double qns[] = {0, 1.785, 0.716, 0.923, 0.991};
    for (int n = 1; n <= 4 && n <= t.N; ++n) {
        rows.push_back({"solver: trial depth " + std::to_string(n), t.Y[n], ys[n], 3});
        rows.push_back({"solver: discharge at trial " + std::to_string(n), t.QN[n], qns[n], 3});
    }
    rows.push_back({"solver: depth", depth, 0.360, 3});
    rows.push_back({"solver: depth ratio", ratio, 0.360, 3});
    rows.push_back({"solver: velocity", v, 3.93, 2});
    rows.push_back({"solver: area 1.0 / V", 1.0 / v, 0.2548, 4});
    depth = ratio = -1.0f;
    CALVEL(0.0f, 0.013f, 0.01f, 1.0f, 0.0f, 0.0f, depth, v, CIRC, ratio, &t);
    rows.push_back({"solver, no flow: velocity 0", v, 0.0, 4});
    rows.push_back({"solver, no flow: no trial", static_cast<double>(t.N), 0, 0});
    rows.push_back({"solver, no flow: depth left as it was", depth, -1.0, 4});

    // Flow accumulation down a chain with the fixed factor 2.0.
    {
        test::Bench b;
        State& s = b.state();
        chain(s, 0);
        s.FIXPF = 2.0f;
        resetResults(s);
        analysisPass(s, 2);
        rows.push_back({"chain: QTOT(U) = (10000*2+1000)/646272", s.QTOT[1], 0.03249, 5});
        rows.push_back({"chain: QTOT(D) = (15000*2+1000)/646272", s.QTOT[2], 0.04797, 5});
    }
    {
        test::Bench b;
        State& s = b.state();
        chain(s, 5000);
        s.FIXPF = 2.0f;
        resetResults(s);
        analysisPass(s, 2);
        rows.push_back({"chain, pump on U: QTOT(D) = (5000*2+5000)/646272", s.QTOT[2], 0.02321, 5});
        rows.push_back({"chain, pump on U: POPT(D)", s.POPT[2], 50, 0});
    }

    // Capacity step: a 12-inch circle at slope 0.005, start-up criteria.
    {
        test::Bench b;
        State& s = b.state();
        chain(s, 0);
        s.QTOT[1] = 1.0f;
        capacityStep(s, 1);
        rows.push_back({"capacity: CAPOLD", s.CAPOLD[1], 2.0147, 4});
        rows.push_back({"capacity, enlarged 5 %", CAPAC(s, 1.05f, 0, 0, 0.013f, 0.005f, CIRC, 2), 2.2950, 4});
        s.QTOT[1] = 2.5f;
        capacityStep(s, 1);
        rows.push_back({"redesign: NEWDIM", static_cast<double>(s.NEWDIM[1]), 10, 0});
        rows.push_back({"redesign: CAPNEW", s.CAPNEW[1], 2.5986, 4});
        float d = 0, vel = 0, r = 0;
        CALVEL(2.5f, 0.013f, 0.005f, 13.2f / 12.0f, 0, 0, d, vel, CIRC, r);
        rows.push_back({"redesign: VEL as in a 13.2-inch pipe", s.VEL[1], vel, 6});
    }

    for (const Row& row : rows) {
        const double half = 0.5 * std::pow(10.0, -row.decimals);
        EXPECT_NEAR(row.got, row.want, half) << row.label;
    }
}

}  // namespace
}  // namespace gravo
