-- The synced tables and their fields in tie order, as the program describes them
-- (local_synced_tables() in store/synced_tables.hpp and the tables' field rows).
-- Made from the descriptions: tests/sync/tie_order_lists_test.cpp fails and shows
-- this file as it must be when the two differ. Included by the pgTAP tests that
-- compare the server's tables and guards with the program's.
create temp table synced_fields (server_table text, position int, field text) on commit drop;
insert into synced_fields (server_table, position, field) values
    ('sessions', 1, 'type'),
    ('sessions', 2, 'buy_in'),
    ('sessions', 3, 'cash_out'),
    ('sessions', 4, 'location'),
    ('sessions', 5, 'date'),
    ('sessions', 6, 'hours'),
    ('sessions', 7, 'big_blind'),
    ('sessions', 8, 'field_size'),
    ('sessions', 9, 'game'),
    ('sessions', 10, 'start_time'),
    ('sessions', 11, 'expenses'),
    ('sessions', 12, 'notes'),
    ('sessions', 13, 'small_blind'),
    ('sessions', 14, 'straddle'),
    ('sessions', 15, 'finish_position'),
    ('sessions', 16, 'entries'),
    ('sessions', 17, 'addons'),
    ('sessions', 18, 'bounties'),
    ('sessions', 19, 'tags'),
    ('sessions', 20, 'wallet'),
    ('wallets', 1, 'name'),
    ('wallets', 2, 'kind'),
    ('wallets', 3, 'currency'),
    ('wallets', 4, 'archived'),
    ('ledger_entries', 1, 'kind'),
    ('ledger_entries', 2, 'amount'),
    ('ledger_entries', 3, 'date'),
    ('ledger_entries', 4, 'wallet'),
    ('ledger_entries', 5, 'to_wallet'),
    ('ledger_entries', 6, 'note');
