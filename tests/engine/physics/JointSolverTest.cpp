// The solver's direct iteration against Bullet's own: the same world stepped by each gives the
// same bits, through joints at their limits, driven and soft, contacts and friction.
#include "engine/physics/JointSolver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace tw {
namespace {

// A chain of four boxes hung on 6-axis spring joints (limits, a motor, a soft spring, one joint
// switched off and one point joint, which is not a spring joint), dropped spinning onto a floor.
struct ChainWorld {
    // Members are destroyed in reverse order, so the world goes before the solver, broadphase and
    // dispatcher it points to. Bodies and joints go before the world, which is why the destructor
    // takes them out first.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    JointSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape floorShape{btVector3(20, 0.5f, 20)};
    btBoxShape boxShape{btVector3(0.3f, 0.15f, 0.15f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    // Counts steps, not contacts: a step adds at most one, however many pairs touch.
    int touchingSteps = 0;

    // Both settings of the flag build the same scene, so any difference in the results comes from
    // the solver path.
    explicit ChainWorld(bool direct) {
        solver.directRows = direct;
        solver.leastIterations = 10;
        world.getSolverInfo().m_numIterations = 10 * JointSolver::MostIterationsFactor;
        world.setGravity(btVector3(0, -13, 0));
        // Zero mass makes the floor static. It takes index 0, so the chain boxes are bodies 1 to
        // 4. Its half height is 0.5 about the origin, which puts its top at y = 0.5.
        bodies.push_back(std::make_unique<btRigidBody>(0, nullptr, &floorShape));
        world.addRigidBody(bodies.back().get());
        btVector3 inertia;
        boxShape.calculateLocalInertia(1, inertia);
        for (int i = 0; i < 4; ++i) {
            btTransform at(btQuaternion(btVector3(0, 0, 1), 0.3f * i), btVector3(0.7f * i, 3, 0));
            auto body = std::make_unique<btRigidBody>(1, nullptr, &boxShape, inertia);
            // Set before the body is added, since the world takes its broadphase bounds from the
            // transform at that moment.
            body->setWorldTransform(at);
            body->setAngularVelocity(btVector3(0.5f, 0, 6 - i));
            body->setLinearVelocity(btVector3(1, 2, 0));
            // Without this, a resting chain could fall asleep and the later steps would compare
            // nothing but idle bodies.
            body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
        // The pivots lie 0.05 beyond the box's 0.3 half length, leaving a 0.1 gap between
        // neighbours.
        btTransform right(btQuaternion::getIdentity(), btVector3(0.35f, 0, 0));
        btTransform left(btQuaternion::getIdentity(), btVector3(-0.35f, 0, 0));
        for (int i = 1; i < 4; ++i) {
            auto j = std::make_unique<btGeneric6DofSpring2Constraint>(*bodies[i], *bodies[i + 1],
                                                                      right, left, RO_XYZ);
            // Equal limits lock x and y, leaving a hinge about z. The upper limit widens along the
            // chain: 0.7, 1.0, then 1.3 radians.
            j->setAngularLowerLimit(btVector3(0, 0, -0.4f));
            j->setAngularUpperLimit(btVector3(0, 0, 0.4f + 0.3f * i));
            if (i == 1) {
                // Axes 0 to 2 are linear and 3 to 5 angular, so 5 is the rotation about z.
                j->enableMotor(5, true);
                j->setTargetVelocity(5, 4);
                j->setMaxMotorForce(5, 30);
            } else {
                j->enableSpring(5, true);
                j->setStiffness(5, 40);
                j->setDamping(5, 0.5f);
                j->setParam(BT_CONSTRAINT_CFM, 0.8f, 5);
            }
            world.addConstraint(j.get(), true);
            joints.push_back(std::move(j));
        }
        auto off = std::make_unique<btGeneric6DofSpring2Constraint>(*bodies[1], *bodies[4], right,
                                                                    left, RO_XYZ);
        // Still added to the world, so the solver is handed a joint it must leave out.
        off->setEnabled(false);
        world.addConstraint(off.get(), true);
        joints.push_back(std::move(off));
        auto point = std::make_unique<btPoint2PointConstraint>(
            *bodies[1], *bodies[3], btVector3(0, 0.15f, 0), btVector3(0, 0.15f, 0));
        point->setParam(BT_CONSTRAINT_CFM, 0.5f);
        world.addConstraint(point.get(), true);
        joints.push_back(std::move(point));
    }
    ~ChainWorld() {
        // Joints go first, because removing one also updates the two bodies it links.
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    void Step() {
        // Zero substeps makes Bullet advance by exactly this time once, with no accumulator or
        // interpolation.
        world.stepSimulation(1.0f / 60, 0);
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
            if (dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0) {
                ++touchingSteps;
                break;
            }
    }
    // Gives 18 scalars a body, nine for the basis and nine for position and velocities, so 90 in
    // all.
    std::vector<btScalar> State() const {
        std::vector<btScalar> s;
        for (const auto& b : bodies) {
            const btTransform& t = b->getWorldTransform();
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) s.push_back(t.getBasis()[r][c]);
            for (int k = 0; k < 3; ++k) {
                s.push_back(t.getOrigin()[k]);
                s.push_back(b->getLinearVelocity()[k]);
                s.push_back(b->getAngularVelocity()[k]);
            }
        }
        return s;
    }
};

TEST(JointSolverTest, DirectIterationGivesBulletsBitsStepForStep) {
    ChainWorld bullet(false), direct(true);
    for (int step = 0; step < 300; ++step) {
        bullet.Step();
        direct.Step();
        std::vector<btScalar> a = bullet.State(), b = direct.State();
        ASSERT_EQ(a.size(), b.size());
        // Comparing bytes allows no tolerance and even tells 0 from −0. Checking after each step
        // names the first one that differs.
        ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(btScalar)), 0)
            << "apart at step " << step;
    }
    // The run went through what it is meant to hold: the chain landed and lay on the floor.
    EXPECT_GT(direct.touchingSteps, 150);
    // A box lying flat on the floor has its centre near 0.65, well below its starting height of 3.
    EXPECT_LT(direct.bodies[1]->getWorldTransform().getOrigin().y(), 1.0f);
}

}  // namespace
}  // namespace tw
