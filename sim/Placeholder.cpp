// Folder library anchor until the folder has sources of its own.
