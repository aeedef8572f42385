/*
 * Turns an object tree into text so that two builds can be compared as strings. TreeDigest starts
 * Walk at the root, Walk writes an object's line and then recurses into its children, and Writer
 * gives the numbers one fixed format. FirstDifference then reads two such texts side by side and
 * reports where they part.
 */
#include "tests/support/TreeDigest.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/particles/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "game/world/Bar.h"
#include "game/world/Level.h"
#include "game/world/Mover.h"
#include "game/world/Spin.h"
#include "game/world/Surface.h"
#include "game/world/Swinger.h"
#include "game/world/Trampoline.h"

namespace tw {

namespace {

// Vectors, rotations and colours all pass through the float overload, so its rounding holds for
// them too.
class Writer {
public:
    Writer& operator<<(const char* s) {
        out << s;
        return *this;
    }
    Writer& operator<<(const std::string& s) {
        out << s;
        return *this;
    }
    Writer& operator<<(int v) {
        out << v;
        return *this;
    }
    Writer& operator<<(float v) {
        char buf[32];
        float r = std::round(v * 1e4f) / 1e4f;
        // For example, -0.00003 rounds to -0, which compares equal to 0 but would print as
        // -0.0000.
        if (r == 0) r = 0;  // no "-0"
        std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(r));
        out << buf;
        return *this;
    }
    Writer& operator<<(Vec3 v) { return *this << "(" << v.x << "," << v.y << "," << v.z << ")"; }
    Writer& operator<<(Quat q) {
        // A quaternion and its negation describe one rotation, and two builds may arrive at
        // either. Zeros that turn into -0 here are put right by the float overload.
        if (q.w < 0) q = -q;  // one sign for the same rotation
        return *this << "[" << q.w << "," << q.x << "," << q.y << "," << q.z << "]";
    }
    Writer& operator<<(Color c) {
        return *this << "<" << c.r << "," << c.g << "," << c.b << "," << c.a << ">";
    }
    std::string Text() const { return out.str(); }

private:
    std::ostringstream out;
};

void Walk(const Object* o, int depth, const DigestOptions& opt, Writer& w) {
    // The indent is part of the line, so an object moved to another depth shows up as a difference
    // even if its world pose is unchanged.
    w << std::string(static_cast<size_t>(depth), ' ') << o->name << (o->ActiveSelf() ? "" : " off")
      << " p" << o->Position() << " s" << o->LossyScale();
    // Only the spinning object's own rotation is left out; its position and its children's poses
    // are still written.
    if (!(opt.SkipSpinningRotations && o->Get<Spin>())) w << " r" << o->Rotation();
    if (auto* r = o->Get<MeshRenderer>()) {
        auto m = r->SharedMaterial();
        w << " mesh:" << (r->GetMesh() ? r->GetMesh()->Name : std::string("none"));
        // An object without a material simply gets no colour part.
        if (m)
            w << " c" << m->GetColor() << " e" << m->GetColor("_Emission")
              << (m->GetTexture("_MainTex") ? " tex" : "");
        w << (r->CastShadows ? " cast" : " nocast");
    }
    // An object may carry several colliders. One of another shape than these three still leaves
    // its centre in the line.
    for (auto* c : o->GetAll<Collider>()) {
        if (auto* b = dynamic_cast<BoxCollider*>(c))
            w << " box" << b->Size();
        else if (auto* s = dynamic_cast<SphereCollider*>(c))
            w << " sphere" << s->Radius();
        else if (auto* k = dynamic_cast<CapsuleCollider*>(c))
            w << " capsule" << k->Radius();
        w << " at" << c->Center();
        if (c->Material()) w << " mat:" << c->Material()->Name;
    }
    // Tramp is written as a mere flag, since a pointer's address would differ between builds that
    // are otherwise identical.
    if (auto* s = o->Get<Surface>())
        w << " surface" << static_cast<int>(s->Kind) << (s->Ice ? " ice" : "") << " dust"
          << s->DustColor << (s->Tramp ? " tramp" : "");
    if (auto* t = o->Get<Trampoline>())
        w << " trampoline" << t->MinBounce << "/" << t->MaxBounce << "/" << t->Boost << "/"
          << t->Push << (t->CenterPull ? " pull" : "") << (t->IsNet ? " net" : "") << " glow"
          << t->Glow;
    if (auto* b = o->Get<Bar>()) w << (b->Rb ? " trapeze" : " bar");
    if (auto* rb = o->Get<RigidBody>()) w << (rb->IsKinematic() ? " kinematic" : " dynamic");
    if (o->Get<Mover>()) w << " mover";
    if (o->Get<Swinger>()) w << " swinger";
    if (auto* s = o->Get<Spin>()) w << " spin" << s->Speed;
    if (auto* l = o->Get<Light>())
        w << " light" << static_cast<int>(l->Type) << " " << l->Range << " " << l->Intensity
          << l->Color;
    if (o->Get<ParticleSystem>()) w << " particles";
    if (auto* l = o->Get<Level>())
        w << " level" << l->Index << " spawn" << l->Spawn << " kill" << l->KillY
          << (l->GroundIsDeath ? " deadly" : "") << (l->IsDemo ? " demo" : "");
    w << "\n";
    // Children are written in their stored order, so the same pieces created in another order give
    // a different digest.
    for (const Object* ch : o->Children()) Walk(ch, depth + 1, opt, w);
}

}  // namespace

std::string TreeDigest(const Object* root, DigestOptions options) {
    Writer w;
    // A null root gives an empty digest.
    if (root) Walk(root, 0, options, w);
    return w.Text();
}

std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    for (int n = 1;; ++n) {
        bool ga = static_cast<bool>(std::getline(sa, la));
        bool gb = static_cast<bool>(std::getline(sb, lb));
        // Tested before the "<end>" marks are filled in, since both texts ending together means
        // they are equal.
        if (!ga && !gb) return "";
        if (!ga) la = "<end>";
        if (!gb) lb = "<end>";
        if (la != lb) return "line " + std::to_string(n) + ":\n  " + la + "\n  " + lb;
    }
}

}  // namespace tw
