-- Any number of tags is taken.
alter table varnio.sessions drop constraint sessions_tags_1_to_10_of_30_characters;
alter table varnio.sessions add constraint sessions_tags_1_to_10_of_30_characters
    check (tags ~ ('^' || '[^, \x01-\x1f\x7f\u0080-\u009f]([^,\x01-\x1f\x7f\u0080-\u009f]{0,28}[^, \x01-\x1f\x7f\u0080-\u009f])?'
                   || '(, [^, \x01-\x1f\x7f\u0080-\u009f]([^,\x01-\x1f\x7f\u0080-\u009f]{0,28}[^, \x01-\x1f\x7f\u0080-\u009f])?)*$'));
