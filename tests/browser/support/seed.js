// A believable log for screenshots and figure checks: cash games and
// tournaments over a few months at a handful of places.
'use strict';

const PLACES = ['Bellagio', 'Aria', 'Home game', 'Wynn', 'PokerStars'];

function seedSessions() {
  const sessions = [];
  let day = 0;
  for (let i = 0; i < 36; i++) {
    day += 1 + (i % 3);
    const month = 1 + Math.floor(day / 28);
    const date = `2024-${String(month).padStart(2, '0')}-${String(1 + (day % 28)).padStart(2, '0')}`;
    const tournament = i % 4 === 3;
    // A deterministic wobble with an upward drift.
    const swing = Math.round(Math.sin(i * 1.7) * 420 + Math.cos(i * 0.6) * 180 + 60);
    if (tournament) {
      const buyIn = [55, 109, 215][i % 3];
      const cashOut = swing > 250 ? buyIn * 6 : 0;
      sessions.push({type: 'Tournament', date, location: PLACES[(i + 1) % PLACES.length], buy_in: buyIn, cash_out: cashOut,
        hours: 4 + (i % 3), field_size: 80 + i * 7});
    } else {
      const buyIn = 500;
      sessions.push({type: 'Cash', date, location: PLACES[i % PLACES.length], buy_in: buyIn, cash_out: buyIn + swing,
        hours: 2 + (i % 5) * 0.5, big_blind: i % 2 ? 2 : 5});
    }
  }
  return sessions;
}

async function seed(session) {
  for (const fields of seedSessions()) {
    const result = await session.call('add_session', fields);
    if (!result.ok) throw new Error(result.error);
  }
  await session.call('set_bankroll', 12500);
}

module.exports = {seed, seedSessions};
