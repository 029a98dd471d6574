# Writes the page's service worker (cmake -P): TEMPLATE with @CACHE_NAME@
# replaced by a name made from a hash of the FILES under ROOT, and
# @CACHED_FILES@ by their list, so that any change to a cached file names a
# new cache and the worker of the next build replaces the old one.
set(digest "")
set(listed "")
foreach(file ${FILES})
  file(SHA256 ${ROOT}/${file} one)
  string(APPEND digest "${file} ${one}\n")
  string(APPEND listed "  \"${file}\",\n")
endforeach()
string(SHA256 hash "${digest}")
string(SUBSTRING "${hash}" 0 16 hash)
set(CACHE_NAME "dotwick-${hash}")
set(CACHED_FILES "${listed}")
configure_file(${TEMPLATE} ${OUT} @ONLY)
