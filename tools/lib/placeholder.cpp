// The writers of every content format live here.
