#pragma once

#include <btBulletDynamicsCommon.h>

namespace tw {

/// Bullet's sequential impulse solver as the engine's bodies need it: soft rows that converge,
/// a minimum number of iterations that goes on until the impulses settle, and the rows solved
/// directly instead of through Bullet's function pointers (the same arithmetic, the same bits).
///
/// Soft rows: Bullet's joint rows apply their softness (CFM) without taking it into the row's
/// effective mass: an over-relaxed step that diverges once CFM reaches 1, which a soft drive on
/// a light body does. Scaling a soft row's rhs, CFM and inverse effective mass by 1/(1 + CFM)
/// keeps its solution and makes each step the proper soft-constraint update.
///
/// Iterations: the ones the bodies ask for are a minimum. A hard impact (a foot stopped in one
/// step with the whole body behind it) is not settled by them, and the joints left open are
/// then pulled shut with a kick. The solve goes on, up to MostIterationsFactor times as long,
/// until one iteration changes the impulses by less than ConvergedResidual. (Bullet solves rows
/// only in iterations below the solver info's count, so that count is the most.)
class JointSolver : public btSequentialImpulseConstraintSolver {
public:
    static constexpr int MostIterationsFactor = 4;
    static constexpr btScalar ConvergedResidual = 1e-2f;  // sum of squared N·s
    int leastIterations = 1;
    /// Off: every iteration is Bullet's own, which the direct one must match bit for bit.
    bool directRows = true;

    btScalar solveGroupCacheFriendlyIterations(btCollisionObject** bodies, int numBodies,
                                               btPersistentManifold** manifolds, int numManifolds,
                                               btTypedConstraint** joints, int numJoints,
                                               const btContactSolverInfo& info,
                                               btIDebugDraw* debug) override;
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                  btPersistentManifold** manifolds, int numManifolds,
                                  btTypedConstraint** joints, int numJoints,
                                  const btContactSolverInfo& info, btIDebugDraw* debug) override;
    void convertJoints(btTypedConstraint** constraints, int numConstraints,
                       const btContactSolverInfo& info) override;
};

}  // namespace tw
