#pragma once
// The version this build reports: shown on the menu and compared with the remote
// document's latest version.
namespace tw {

inline constexpr const char* AppVersion = "0.2";

}  // namespace tw
