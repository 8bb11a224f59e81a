-- The limits arriving on a project that already holds rows out of range
-- (upgrade/before/ has them): rows that can be read one way are repaired and
-- travel again, every other row is kept as it was and reported, the rules
-- are held for new writes at once and validated where no stored row breaks
-- them, and a device can still fix a kept row. Rows and rules of later
-- steps (the bound on amounts) are checked by their own upgrade file.
\set alice '11111111-1111-4111-8111-111111111111'
begin;
select plan(13);
set local timezone to 'UTC';

select is((select count(*) from varnio.sessions join upgrade_fixture.sessions_before using (uuid)),
          (select count(*) from upgrade_fixture.sessions_before),
          'no row is gone');

select results_eq(
    $$select s.uuid, s.start_time, s.hours, s.big_blind, s.expenses,
             s.updated_at - b.updated_at, s.received_at > b.received_at
        from varnio.sessions s join upgrade_fixture.sessions_before b using (uuid)
       where s.uuid like 'r-%' order by s.uuid$$,
    $$values ('r-blank-time', null::text, null::float8, null::float8, null::float8, interval '1 millisecond', true),
             ('r-nan', null, null, null, null, interval '1 millisecond', true),
             ('r-time', '09:30', null, null, null, interval '1 millisecond', true)$$,
    'repairable rows are repaired, stamped one millisecond later and received again');

select is_empty(
    $$select uuid from (select uuid, user_id, updated_at, deleted, type, buy_in, cash_out, location, date, hours,
                               big_blind, field_size, received_at, game, start_time, expenses, notes
                          from varnio.sessions where uuid not like 'r-%'
                           and uuid in (select uuid from upgrade_fixture.sessions_before)
                        except select * from upgrade_fixture.sessions_before) as changed$$,
    'every other row is exactly as it was, received_at included');
select is_empty(
    $$select uuid from varnio.sessions
       where num_nonnulls(small_blind, straddle, finish_position, entries, addons, bounties, tags, wallet) > 0$$,
    'the columns of the later steps are null on every stored row, kept rows out of range included');

select tests.act_as_role('service_role');
select results_eq(
    $$select uuid, rule from varnio.sessions_out_of_range()
       where uuid in (select uuid from upgrade_fixture.sessions_before) and rule not like '%\_within\_1e12'
       order by uuid, rule$$,
    $$values ('u-amounts', 'sessions_buy_in_is_a_finite_number'),
             ('u-amounts', 'sessions_cash_out_is_a_finite_number'),
             ('u-date', 'sessions_date_is_a_calendar_date'),
             ('u-expenses', 'sessions_expenses_finite_and_not_negative'),
             ('u-future', 'sessions_start_time_is_hh_mm'),
             ('u-location', 'sessions_location_at_most_100_characters'),
             ('u-mixed', 'sessions_game_at_most_40_characters'),
             ('u-mixed', 'sessions_start_time_is_hh_mm'),
             ('u-no-date', 'sessions_date_is_a_calendar_date'),
             ('u-no-type', 'sessions_type_is_1_to_40_characters'),
             ('u-time', 'sessions_start_time_is_hh_mm'),
             ('u-type', 'sessions_type_is_1_to_40_characters')$$,
    'the service role gets each kept row with every rule it breaks, accounts mixed');
reset role;

select results_eq(
    $$select conname::text collate "default", convalidated from pg_constraint
       where conrelid = 'varnio.sessions'::regclass and contype = 'c' and conname not like '%\_within\_1e12'
       order by conname$$,
    $$values ('sessions_addons_not_negative', true),
             ('sessions_big_blind_is_a_finite_number', true),
             ('sessions_bounties_finite_0_to_cash_out', true),
             ('sessions_buy_in_is_a_finite_number', false),
             ('sessions_cash_out_is_a_finite_number', false),
             ('sessions_currency_is_three_capital_letters', true),
             ('sessions_date_is_a_calendar_date', false),
             ('sessions_entries_at_least_1', true),
             ('sessions_expenses_finite_and_not_negative', false),
             ('sessions_finish_position_1_to_field_size', true),
             ('sessions_game_at_most_40_characters', false),
             ('sessions_hours_finite_and_not_negative', true),
             ('sessions_location_at_most_100_characters', false),
             ('sessions_logged_at_utc_instant', true),
             ('sessions_logged_how_entered_timer_or_imported', true),
             ('sessions_notes_at_most_10000_characters', true),
             ('sessions_pieces_canonical_within_100_percent', true),
             ('sessions_small_blind_finite_0_to_big_blind', true),
             ('sessions_start_time_is_hh_mm', false),
             ('sessions_straddle_finite_at_least_big_blind', true),
             ('sessions_tags_1_to_10_of_30_characters', true),
             ('sessions_type_is_1_to_40_characters', false),
             ('sessions_wallet_1_to_64_characters', true)$$,
    'rules that no stored row breaks are validated, the others not yet');

select tests.authenticate_as(:'alice');
select throws_ok(format($$select tests.push_as_sent(%L)$$, json_build_array(json_build_object(
                     'type', 'Cash', 'buy_in', 1, 'cash_out', 1, 'location', repeat('L', 101), 'date', '2025-03-06',
                     'uuid', 'n-1', 'user_id', :'alice', 'updated_at', '2025-03-06T00:00:00Z', 'deleted', false))),
                 '23514', null, 'a rule not validated yet still holds for a new record');
select throws_ok(format($$select tests.push(%L)$$, json_build_array(json_build_object(
                     'type', 'Cash', 'buy_in', 1, 'cash_out', 1, 'location', 'Home', 'date', '2025-03-06',
                     'hours', null, 'big_blind', null, 'field_size', null, 'uuid', 'u-mixed', 'user_id', :'alice',
                     'updated_at', '2025-03-06T00:00:00Z', 'deleted', false))),
                 '23514', null, 'an earlier program''s edit of a kept row is refused while its game stays out of range');

-- A device fixes the two rows that break the location and game rules.
select lives_ok(format($$select tests.push_as_sent(%L)$$, json_build_array(
                    json_build_object('type', 'Cash', 'buy_in', 100, 'cash_out', 150, 'location', left(repeat('L', 101), 100),
                                      'date', '2025-03-05', 'game', null, 'start_time', null,
                                      'uuid', 'u-location', 'user_id', :'alice',
                                      'updated_at', '2025-03-06T00:00:00Z', 'deleted', false),
                    json_build_object('type', 'Cash', 'buy_in', 100, 'cash_out', 150, 'location', 'Home',
                                      'date', '2025-03-04', 'game', left(repeat('g', 500), 40), 'start_time', '09:30',
                                      'uuid', 'u-mixed', 'user_id', :'alice',
                                      'updated_at', '2025-03-06T00:00:00Z', 'deleted', false))),
                'a newer version within the limits replaces a kept row');
reset role;
select is_empty($$select uuid from varnio.sessions_out_of_range() where uuid in ('u-location', 'u-mixed')$$,
                'the fixed rows are no longer listed');
select lives_ok($$alter table varnio.sessions validate constraint sessions_location_at_most_100_characters$$,
                'the location rule can be validated now');
select lives_ok($$alter table varnio.sessions validate constraint sessions_game_at_most_40_characters$$,
                'and so can the game rule');
select throws_ok($$alter table varnio.sessions validate constraint sessions_start_time_is_hh_mm$$,
                 '23514', null, 'the start time rule cannot while u-time and u-future break it');

select * from finish();
rollback;
