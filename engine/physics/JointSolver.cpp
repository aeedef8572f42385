#include "engine/physics/JointSolver.h"

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

namespace tw {

namespace {

#ifdef __wasm_simd128__
// WebAssembly's 4-lane floats: each lane does the scalar form's products and sums in its order,
// a dot product adds its lanes left to right, and the unused fourth lane of what is written
// keeps its value, so the bits match the desktop's scalar build.
v128_t Load(const btVector3& v) {
    return wasm_v128_load(&v[0]);
}

void StoreXyz(btVector3& v, v128_t x) {
    wasm_v128_store(&v[0], wasm_i32x4_shuffle(x, wasm_v128_load(&v[0]), 0, 1, 2, 7));
}

btScalar Dot(v128_t a, v128_t b) {
    const v128_t p = wasm_f32x4_mul(a, b);
    return wasm_f32x4_extract_lane(p, 0) + wasm_f32x4_extract_lane(p, 1) +
           wasm_f32x4_extract_lane(p, 2);
}

// btSolverBody::internalApplyImpulse of (normal * inverse mass, angular, delta).
void Apply(btSolverBody& body, v128_t normal, const btVector3& angular, btScalar delta) {
    if (!body.m_originalBody) return;
    const v128_t d = wasm_f32x4_splat(delta);
    const v128_t linear = wasm_f32x4_mul(normal, Load(body.m_invMass));
    StoreXyz(body.m_deltaLinearVelocity,
             wasm_f32x4_add(Load(body.m_deltaLinearVelocity),
                            wasm_f32x4_mul(wasm_f32x4_mul(linear, d), Load(body.m_linearFactor))));
    StoreXyz(body.m_deltaAngularVelocity,
             wasm_f32x4_add(
                 Load(body.m_deltaAngularVelocity),
                 wasm_f32x4_mul(Load(angular), wasm_f32x4_mul(Load(body.m_angularFactor), d))));
}
#endif

// Bullet's scalar row solve, term for term (the upper limit only for bounded rows).
template <bool Upper>
btScalar Row(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    btScalar delta = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
#ifdef __wasm_simd128__
    const v128_t n1 = Load(c.m_contactNormal1), n2 = Load(c.m_contactNormal2);
    const btScalar dv1 = Dot(n1, Load(a.m_deltaLinearVelocity)) +
                         Dot(Load(c.m_relpos1CrossNormal), Load(a.m_deltaAngularVelocity));
    const btScalar dv2 = Dot(n2, Load(b.m_deltaLinearVelocity)) +
                         Dot(Load(c.m_relpos2CrossNormal), Load(b.m_deltaAngularVelocity));
#else
    const btScalar dv1 = c.m_contactNormal1.dot(a.internalGetDeltaLinearVelocity()) +
                         c.m_relpos1CrossNormal.dot(a.internalGetDeltaAngularVelocity());
    const btScalar dv2 = c.m_contactNormal2.dot(b.internalGetDeltaLinearVelocity()) +
                         c.m_relpos2CrossNormal.dot(b.internalGetDeltaAngularVelocity());
#endif
    delta -= dv1 * c.m_jacDiagABInv;
    delta -= dv2 * c.m_jacDiagABInv;
    const btScalar sum = btScalar(c.m_appliedImpulse) + delta;
    if (sum < c.m_lowerLimit) {
        delta = c.m_lowerLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_lowerLimit;
    } else if (Upper && sum > c.m_upperLimit) {
        delta = c.m_upperLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_upperLimit;
    } else {
        c.m_appliedImpulse = sum;
    }
#ifdef __wasm_simd128__
    Apply(a, n1, c.m_angularComponentA, delta);
    Apply(b, n2, c.m_angularComponentB, delta);
#else
    a.internalApplyImpulse(c.m_contactNormal1 * a.internalGetInvMass(), c.m_angularComponentA,
                           delta);
    b.internalApplyImpulse(c.m_contactNormal2 * b.internalGetInvMass(), c.m_angularComponentB,
                           delta);
#endif
    return delta * (1. / c.m_jacDiagABInv);
}

}  // namespace

btScalar JointSolver::solveGroupCacheFriendlyIterations(btCollisionObject** bodies, int numBodies,
                                                        btPersistentManifold** manifolds,
                                                        int numManifolds,
                                                        btTypedConstraint** joints, int numJoints,
                                                        const btContactSolverInfo& info,
                                                        btIDebugDraw* debug) {
    btContactSolverInfo penetration = info;
    penetration.m_numIterations = leastIterations;
    solveGroupCacheFriendlySplitImpulseIterations(bodies, numBodies, manifolds, numManifolds,
                                                  joints, numJoints, penetration, debug);
    for (int i = 0; i < info.m_numIterations; ++i) {
        m_leastSquaresResidual = solveSingleIteration(i, bodies, numBodies, manifolds, numManifolds,
                                                      joints, numJoints, info, debug);
        if (i + 1 >= leastIterations && m_leastSquaresResidual <= ConvergedResidual) break;
    }
    return 0;
}

btScalar JointSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                           btPersistentManifold** manifolds, int numManifolds,
                                           btTypedConstraint** joints, int numJoints,
                                           const btContactSolverInfo& info, btIDebugDraw* debug) {
    // Bullet's own reaches each row through a function pointer, the call that dominated the
    // step in WebAssembly, and visits every joint for a solve step none of ours has. This is
    // its iteration for the modes the engine runs: the same rows in the same order.
    if (!directRows ||
        (info.m_solverMode &
         (SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS)) ||
        m_resolveSingleConstraintRowGeneric != getScalarConstraintRowSolverGeneric() ||
        m_resolveSingleConstraintRowLowerLimit != getScalarConstraintRowSolverLowerLimit())
        return btSequentialImpulseConstraintSolver::solveSingleIteration(
            iteration, bodies, numBodies, manifolds, numManifolds, joints, numJoints, info, debug);
    btScalar residual = 0;
    auto keep = [&residual](btScalar r) { residual = btMax(residual, r * r); };
    for (int j = 0; j < m_tmpSolverNonContactConstraintPool.size(); ++j) {
        btSolverConstraint& c =
            m_tmpSolverNonContactConstraintPool[m_orderNonContactConstraintPool[j]];
        if (iteration < c.m_overrideNumSolverIterations)
            keep(Row<true>(m_tmpSolverBodyPool[c.m_solverBodyIdA],
                           m_tmpSolverBodyPool[c.m_solverBodyIdB], c));
    }
    if (iteration >= info.m_numIterations) return residual;
    for (int j = 0; j < numJoints; ++j) {
        // Bullet's generic 6-axis spring joint, the engine's every joint, has no such
        // step: a lookup and a call per joint and iteration for nothing.
        if (!joints[j]->isEnabled() ||
            joints[j]->getConstraintType() == D6_SPRING_2_CONSTRAINT_TYPE)
            continue;
        int a = getOrInitSolverBody(joints[j]->getRigidBodyA(), info.m_timeStep);
        int b = getOrInitSolverBody(joints[j]->getRigidBodyB(), info.m_timeStep);
        joints[j]->solveConstraintObsolete(m_tmpSolverBodyPool[a], m_tmpSolverBodyPool[b],
                                           info.m_timeStep);
    }
    for (int j = 0; j < m_tmpSolverContactConstraintPool.size(); ++j) {
        btSolverConstraint& c = m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[j]];
        keep(Row<false>(m_tmpSolverBodyPool[c.m_solverBodyIdA],
                        m_tmpSolverBodyPool[c.m_solverBodyIdB], c));
    }
    for (int j = 0; j < m_tmpSolverContactFrictionConstraintPool.size(); ++j) {
        btSolverConstraint& c =
            m_tmpSolverContactFrictionConstraintPool[m_orderFrictionConstraintPool[j]];
        btScalar total = m_tmpSolverContactConstraintPool[c.m_frictionIndex].m_appliedImpulse;
        if (total > btScalar(0)) {
            c.m_lowerLimit = -(c.m_friction * total);
            c.m_upperLimit = c.m_friction * total;
            keep(Row<true>(m_tmpSolverBodyPool[c.m_solverBodyIdA],
                           m_tmpSolverBodyPool[c.m_solverBodyIdB], c));
        }
    }
    for (int j = 0; j < m_tmpSolverContactRollingFrictionConstraintPool.size(); ++j) {
        btSolverConstraint& c = m_tmpSolverContactRollingFrictionConstraintPool[j];
        btScalar total = m_tmpSolverContactConstraintPool[c.m_frictionIndex].m_appliedImpulse;
        if (total > btScalar(0)) {
            btScalar most = c.m_friction * total;
            if (most > c.m_friction) most = c.m_friction;
            c.m_lowerLimit = -most;
            c.m_upperLimit = most;
            keep(Row<true>(m_tmpSolverBodyPool[c.m_solverBodyIdA],
                           m_tmpSolverBodyPool[c.m_solverBodyIdB], c));
        }
    }
    return residual;
}

void JointSolver::convertJoints(btTypedConstraint** constraints, int numConstraints,
                                const btContactSolverInfo& info) {
    btSequentialImpulseConstraintSolver::convertJoints(constraints, numConstraints, info);
    for (int i = 0; i < m_tmpSolverNonContactConstraintPool.size(); ++i) {
        btSolverConstraint& c = m_tmpSolverNonContactConstraintPool[i];
        if (c.m_cfm <= 0) continue;
        btScalar k = 1 / (1 + c.m_cfm);
        c.m_rhs *= k;
        c.m_cfm *= k;
        c.m_jacDiagABInv *= k;
    }
}

}  // namespace tw
