/* The word lists' bytes (section tarnwick_words, see CMakeLists.txt) after
   everything else that is read-only, beyond a page left out of the file's
   mapping: their own mapping, so nothing the start reads maps any of them. */
SECTIONS
{
  . = ALIGN(CONSTANT(MAXPAGESIZE)) + CONSTANT(MAXPAGESIZE);
  tarnwick_words : { KEEP(*(tarnwick_words)) }
}
INSERT AFTER .gcc_except_table;
