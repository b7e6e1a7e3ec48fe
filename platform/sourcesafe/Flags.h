#pragma once
// Flag bits of VSSItem.Get, Checkout, Checkin and UndoCheckout.
//
// The values are the published ones that callers pass as numbers (Get with 0x4022000, CheckOut
// with 128). Bits not listed here are accepted and ignored.
namespace sourcesafe {

// A writable local copy is replaced instead of failing with err::WritableCopy (Get, Checkout).
inline constexpr long VSSFLAG_REPREPLACE = 128;
// Get of a project also fetches every sub-project.
inline constexpr long VSSFLAG_RECURSYES = 0x2000;
// Checkin stores the file but keeps it checked out.
inline constexpr long VSSFLAG_KEEPYES = 0x20000;
// Get writes the file (what it does anyway); accepted for callers that pass it.
inline constexpr long VSSFLAG_GETYES = 0x4000000;

} // namespace sourcesafe
