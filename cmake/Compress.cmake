# tessaro_gzip(FILE): a rule that makes FILE.gz from FILE (written at
# configure time, or by another rule of the same folder), compressed as
# Debian compresses manual pages and changelogs: gzip -9n, the most
# compression and no name or time stamp inside, so that the same file always
# gives the same bytes. A target of the folder must depend on FILE.gz.
function(tessaro_gzip file)
  add_custom_command(OUTPUT ${file}.gz
    COMMAND gzip -9nkf ${file}
    DEPENDS ${file}
    COMMENT "Compressing ${file}")
endfunction()
