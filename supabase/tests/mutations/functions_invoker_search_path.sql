-- The functions lose their fixed search_path.
alter function varnio.delete_my_data() reset search_path;
alter function varnio.delete_my_account() reset search_path;
