#pragma once
// The `settings` table: one text value per key, kept on this computer. Every
// key the program uses is named here, so that a key is spelled once.
#include <optional>
#include <string>

#include "store/db.hpp"

namespace varnio {

namespace setting_key {
// The hand-set bankroll and the local date it was last set.
inline constexpr const char* BANKROLL = "bankroll";
inline constexpr const char* BANKROLL_UPDATED = "bankroll_updated";
// The pace behind big blinds per 100 hands.
inline constexpr const char* HANDS_PER_HOUR = "hands_per_hour";
// The running live timer, as JSON.
inline constexpr const char* LIVE_SESSION = "live_session";
// The wallet (a uuid) that the sessions without a wallet count in.
inline constexpr const char* DEFAULT_WALLET = "ledger_default_wallet";
// The wallet (a uuid) of the session added last, which a new session starts in.
inline constexpr const char* LAST_SESSION_WALLET = "last_session_wallet";
// How the player writes amounts in the forms: "1,234.56" or "1.234,56".
inline constexpr const char* ENTRY_NUMBER_STYLE = "entry_number_style";
// The player's currency (a code of base/currencies.hpp); absent: no currency
// anywhere, amounts counted as they are (store/player_currency.hpp).
inline constexpr const char* PLAYER_CURRENCY = "player_currency";
// The tax year's settings (store/tax_year_settings.hpp).
inline constexpr const char* LARGE_WIN_THRESHOLD = "large_win_threshold";
inline constexpr const char* LOSS_RULE = "loss_rule";
// The sync engine's bookkeeping; every one of its keys begins with "sync_".
inline constexpr const char* SYNC_USER_ID = "sync_user_id";        // the account the log belongs to
inline constexpr const char* SYNC_PROJECT = "sync_project";        // the backend project it was synced with
inline constexpr const char* SYNC_RECEIVED_AT = "sync_received_at";  // the pull's watermark
inline constexpr const char* SYNC_PULLED_AT = "sync_pulled_at";    // newest updated_at pulled
// The pull's watermarks of the ledger's tables.
inline constexpr const char* SYNC_WALLETS_RECEIVED_AT = "sync_wallets_received_at";
inline constexpr const char* SYNC_LEDGER_ENTRIES_RECEIVED_AT = "sync_ledger_entries_received_at";
// The pull's watermark of the rates.
inline constexpr const char* SYNC_RATES_RECEIVED_AT = "sync_rates_received_at";
// The pull's watermarks of the deals and their entries.
inline constexpr const char* SYNC_DEALS_RECEIVED_AT = "sync_deals_received_at";
inline constexpr const char* SYNC_DEAL_ENTRIES_RECEIVED_AT = "sync_deal_entries_received_at";
inline constexpr const char* SYNC_REFUSED = "sync_refused";
inline constexpr const char* SYNC_REFUSED_MESSAGE = "sync_refused_message";
inline constexpr const char* SYNC_LAST_OK = "sync_last_ok";
inline constexpr const char* SYNC_CYCLE = "sync_cycle";  // the claim stamp of the running cycle
// Server records the last cycle did not apply (they fail the reading rules,
// or one alone is larger than an answer may be), and the first reason.
inline constexpr const char* SYNC_UNREADABLE = "sync_unreadable";
inline constexpr const char* SYNC_UNREADABLE_MESSAGE = "sync_unreadable_message";
// Set when the last cycle saw a record received "after" the server's own
// clock, which it does not take as its watermark; says which.
inline constexpr const char* SYNC_WATERMARK_NOTE = "sync_watermark_note";
// No version of this program writes it. It names the push's mark in the
// format's set of sync keys, so a file that another program of the same
// format synced may hold one; the project reset clears it with the rest so
// that no mark of an old project survives.
inline constexpr const char* SYNC_PUSHED_AT = "sync_pushed_at";
// Where a pull that stopped at its page limit goes on, as JSON:
// {"since": the lower bound it asked with, "received_at" and "uuid": the key
// of the last record it received}. Absent once a pull has reached the end.
inline constexpr const char* SYNC_PULL_RESUME = "sync_pull_resume";
// The same for the ledger's tables, each its own.
inline constexpr const char* SYNC_WALLETS_PULL_RESUME = "sync_wallets_pull_resume";
inline constexpr const char* SYNC_LEDGER_ENTRIES_PULL_RESUME = "sync_ledger_entries_pull_resume";
inline constexpr const char* SYNC_RATES_PULL_RESUME = "sync_rates_pull_resume";
inline constexpr const char* SYNC_DEALS_PULL_RESUME = "sync_deals_pull_resume";
inline constexpr const char* SYNC_DEAL_ENTRIES_PULL_RESUME = "sync_deal_entries_pull_resume";
// How far the server's clock is from this computer's, in milliseconds (the
// server's less this one's), as the last whole sync cycle learned it from the
// server's answers; absent while the two agree to within a minute. Edits and
// deletions are stamped by this computer's clock moved by it.
inline constexpr const char* SYNC_SERVER_CLOCK_OFFSET = "sync_server_clock_offset";
}  // namespace setting_key


// Reads and writes inside the caller's connection and transaction; none of
// them commits. An engine error reaches the caller.
// The stored text of `key`, or `fallback` when the key has no row.
std::optional<std::string> read_setting(Connection& conn, const std::string& key,
                                        std::optional<std::string> fallback = std::nullopt);
// Stores `value` under `key`, inserting or replacing.
void write_setting(Connection& conn, const std::string& key, const std::string& value);
void remove_setting(Connection& conn, const std::string& key);

}  // namespace varnio
