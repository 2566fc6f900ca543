#ifndef TRALATOLIB_COPYFILE_H
#define TRALATOLIB_COPYFILE_H
// Copies SRC_FILENAME to DEST_FILENAME (created or truncated), keeping the
// source's permission bits, access and modification times and, where
// allowed, its owner and group.  Any failure ends the program with a
// message naming the file.
void copy_file_preserving(const char *src_filename, const char *dest_filename);
#endif
